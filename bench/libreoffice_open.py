#!/usr/bin/env python3
"""How the exports open in LibreOffice: for each row count, bench_export writes the
grid of a business's document lines to every format, then LibreOffice
- converts each file headless to PDF (wall clock and CPU of the office process),
- opens each into a frame as File > Open does, where python3-uno is there (see
  libreoffice_view.py): the wait until the first page is laid out, until the
  layout has reached the last page, and the CPU of both,
- converts it once more to text to compare its cells with the grid's (the .txt
  export holds the grid's texts); a workbook split over several sheets is read
  sheet by sheet, each sheet's title row after the first left out.
The RTF's PDF is also read back with pdftotext to count rows laid out on more than
one line (wrapped cells).

Needs the Debian packages libreoffice-writer-nogui, libreoffice-calc-nogui and
poppler-utils, for the open figures python3-uno; not part of the test suite.

  cmake --build build --target bench_export
  python3 bench/libreoffice_open.py build/bench_export 6000 70000
"""
import csv
import glob
import io
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

FORMATS = ['xls', 'xlsx', 'htm', 'rtf']
# Tab separated, quoted, UTF-8, cells as shown, every sheet to a file of its own
# named after the sheet.
CALC_CSV = 'csv:Text - txt - csv (StarCalc):9,34,76,1,,0,true,true,true,false,false,-1'
VIEW_FILTERS = {'.xls': 'MS Excel 97', '.xlsx': 'Calc Office Open XML', '.htm': 'HTML (StarCalc)',
                '.rtf': 'Rich Text Format'}
VIEW = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'libreoffice_view.py')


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


def calc_rows(textdir):
    # One file a sheet, "name-sheet.csv", "name-sheet (2).csv", ...: in sheet order,
    # each further sheet without the title row it starts with.
    def sheet_number(path):
        m = re.search(r' \((\d+)\)\.csv$', path)
        return int(m.group(1)) if m else 1
    rows = []
    for path in sorted(glob.glob(os.path.join(textdir, '*.csv')), key=sheet_number):
        text = open(path, encoding='utf-8').read()
        sheet = [row for row in csv.reader(io.StringIO(text), delimiter='\t')]
        rows += sheet[1:] if rows and sheet and sheet[0] == rows[0] else sheet
    return rows


def open_figures(paths):
    # {path: {open, full, pages, cpu}} from one office opening the files, or {} where it cannot run.
    if not os.path.exists('/usr/bin/python3'):
        return {}
    if subprocess.run(['/usr/bin/python3', '-c', 'import uno'], capture_output=True).returncode != 0:
        return {}
    args = []
    for path in paths:
        args.append(path)
        args.append(VIEW_FILTERS[os.path.splitext(path)[1]])
    run = subprocess.run(['/usr/bin/python3', VIEW] + args, capture_output=True, text=True, timeout=7200)
    out = {}
    for line in run.stdout.splitlines():
        try:
            o = json.loads(line)
        except ValueError:
            continue
        if 'file' in o:
            out[o['file']] = o
    return out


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
    print('%-6s %-5s %8s %8s %8s %8s %8s %8s %6s %16s %8s' % (
        'rows', 'fmt', 'size MB', 'pdf s', 'pdf cpu', 'open s', 'full s', 'open cpu', 'pages', 'cells as grid',
        'wrapped'))
    for rows in [int(a) for a in sys.argv[2:]]:
        folder = os.path.join(work, str(rows))
        os.makedirs(folder)
        subprocess.run([bench, str(rows), folder], stdout=subprocess.DEVNULL, check=True)
        base = os.path.join(folder, '办理业务')
        expected = grid_rows(base + '.txt')
        window = open_figures([os.path.abspath(base + '.' + fmt) for fmt in FORMATS])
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
                found = calc_rows(textdir)
                same, total = compare(found, expected)
            w = window.get(os.path.abspath(path), {})
            seen = lambda key: '%.1f' % w[key] if key in w else '-'
            print('%-6d %-5s %8.2f %8.1f %8.1f %8s %8s %8s %6s %16s %8s' % (
                rows, fmt, size, wall, cpu, seen('open'), seen('full'), seen('cpu'), pages,
                '%d/%d' % (same, total), wrapped), flush=True)
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
