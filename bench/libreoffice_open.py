#!/usr/bin/env python3
"""How the exports open in LibreOffice: for each row count, bench_export writes the
grid of a business's document lines to every format, then LibreOffice opens each
file headless and converts it to PDF (the open time: wall clock and CPU of the
office process), and converts it once more to text to compare its cells with the
grid's (the .txt export holds the grid's texts). The RTF's PDF is also read back
with pdftotext to count rows laid out on more than one line (wrapped cells).

Needs the Debian packages libreoffice-writer-nogui, libreoffice-calc-nogui and
poppler-utils; not part of the test suite.

  cmake --build build --target bench_export
  python3 bench/libreoffice_open.py build/bench/bench_export 6000 70000
"""
import csv
import io
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

FORMATS = ['xls', 'xlsx', 'htm', 'rtf']
CALC_CSV = 'csv:Text - txt - csv (StarCalc):9,34,76,1'


def soffice(profile, args, timeout=3600):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless'] + args,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout, check=False)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def grid_rows(txt_path):
    raw = open(txt_path, 'rb').read()
    for enc in ('utf-8', 'gb18030'):
        try:
            text = raw.decode(enc)
            break
        except UnicodeDecodeError:
            continue
    return [line.split('\t') for line in text.split('\r\n')]


def calc_rows(csv_path):
    text = open(csv_path, encoding='utf-8').read()
    return [row for row in csv.reader(io.StringIO(text), delimiter='\t')]


def compare(found, expected):
    same = total = 0
    for r, want in enumerate(expected):
        got = found[r] if r < len(found) else []
        for c, cell in enumerate(want):
            total += 1
            same += (got[c] if c < len(got) else '') == cell
    return same, total


def writer_cells(txt_path, title_row):
    # Writer's text export puts each table cell on a line of its own.
    lines = [l.strip() for l in open(txt_path, encoding='utf-8-sig', errors='replace').read().splitlines()]
    cells = [l for l in lines if l][1:]     # after the document's title
    # The title row starts every page's table again; only the first counts.
    title = [c for c in title_row if c]
    out, i = [], 0
    while i < len(cells):
        if cells[i:i + len(title)] == title and out:
            i += len(title)
            continue
        out.append(cells[i])
        i += 1
    return out


def wrapped_rows(pdf_path, expected):
    text = subprocess.run(['pdftotext', '-layout', pdf_path, '-'], capture_output=True, text=True).stdout
    lines = [re.sub(r'\s', '', l) for l in text.splitlines()]
    index = {}
    for l in lines:
        m = re.match(r'^(CH\d{8})', l)
        if m:
            index[m.group(1)] = l
    wrapped = 0
    for row in expected[1:-1]:
        line = index.get(row[0])
        if line is None or not all(re.sub(r'\s', '', c) in line for c in row if c):
            wrapped += 1
    return wrapped


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    bench = os.path.abspath(sys.argv[1])
    for tool in ('soffice', 'pdftotext', 'pdfinfo'):
        if not shutil.which(tool):
            print('%s is not installed' % tool)
            return 1
    work = tempfile.mkdtemp(prefix='kvl-lo-')
    profile = os.path.join(work, 'profile')
    # The first start of an office profile sets it up; it is not part of any figure.
    warm = os.path.join(work, 'warm.txt')
    open(warm, 'w').write('warm up\n')
    soffice(profile, ['--convert-to', 'pdf', '--outdir', work, warm])
    print('%-6s %-5s %10s %10s %10s %7s %16s %8s' % ('rows', 'fmt', 'size MB', 'open s', 'cpu s', 'pages',
                                                     'cells as grid', 'wrapped'))
    for rows in [int(a) for a in sys.argv[2:]]:
        folder = os.path.join(work, str(rows))
        os.makedirs(folder)
        subprocess.run([bench, str(rows), folder], stdout=subprocess.DEVNULL, check=True)
        base = os.path.join(folder, '办理业务')
        expected = grid_rows(base + '.txt')
        for fmt in FORMATS:
            path = base + '.' + fmt
            size = os.path.getsize(path) / 1e6
            out = os.path.join(folder, 'pdf-' + fmt)
            infilter = ['--infilter=HTML (StarCalc)'] if fmt == 'htm' else []
            wall, cpu = soffice(profile, infilter + ['--convert-to', 'pdf', '--outdir', out, path])
            pdf = os.path.join(out, '办理业务.pdf')
            pages = '-'
            if os.path.exists(pdf):
                info = subprocess.run(['pdfinfo', pdf], capture_output=True, text=True).stdout
                m = re.search(r'Pages:\s+(\d+)', info)
                pages = m.group(1) if m else '?'
            textdir = os.path.join(folder, 'text-' + fmt)
            wrapped = '-'
            if fmt == 'rtf':
                soffice(profile, ['--convert-to', 'txt:Text (encoded):UTF8', '--outdir', textdir, path])
                found = writer_cells(os.path.join(textdir, '办理业务.txt'), expected[0])
                want = [c for row in expected for c in row if c]
                same = sum(1 for a, b in zip(found, want) if a == b)
                total = len(want)
                if os.path.exists(pdf):
                    wrapped = str(wrapped_rows(pdf, expected))
            else:
                soffice(profile, infilter + ['--convert-to', CALC_CSV, '--outdir', textdir, path])
                found = calc_rows(os.path.join(textdir, '办理业务.csv'))
                same, total = compare(found, expected)
            print('%-6d %-5s %10.2f %10.1f %10.1f %7s %16s %8s' % (rows, fmt, size, wall, cpu, pages,
                                                                  '%d/%d' % (same, total), wrapped), flush=True)
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
