#!/usr/bin/env python3
"""The compiled help file against its sources, read back with chmls (Debian's
fp-utils), which shares nothing with the compiler's project:

- every page, style sheet and picture of help/ is in KVL.CHM, and every link and
  picture a page names is one of them;
- the contents list every page and every section of it, and read back as the pages'
  Chinese titles in the code page of the file's language (GBK for 0x0804), as xchm
  reads them;
- the index holds every keyword of index.hhk as Chinese text (UTF-16, as xchm reads
  it) and nothing else (none turned into "?", no pieces of keywords xchm shows when the
  compiled index needs more than one block), each pointing at a page of the file;
- the project's title is in #SYSTEM in GBK, with the language 0x0804.

  check_help.py CHMLS KVL.CHM HELP_SOURCE_FOLDER
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
from html.parser import HTMLParser


class Links(HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []
        self.sections = []
        self.title = ''
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'a' and a.get('href'):
            self.targets.append(a['href'])
        elif tag == 'img':
            self.targets.append(a.get('src', ''))
        elif tag == 'link' and a.get('href'):
            self.targets.append(a['href'])
        elif tag == 'title':
            self._in_title = True
        elif tag == 'h2' and a.get('id'):
            self.sections.append(a['id'])

    def handle_endtag(self, tag):
        if tag == 'title':
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def extract(chmls, chm, name, folder):
    target = os.path.join(folder, name.strip('/').replace('/', '_'))
    subprocess.run([chmls, 'extract', chm, name, target], capture_output=True)
    return open(target, 'rb').read() if os.path.isfile(target) else None


def keywords(btree):
    """The keywords of $WWKeywordLinks/BTree, as xchm walks its 2048-byte blocks."""
    words, offset = [], 0x4c
    while offset + 12 <= len(btree):
        free, = struct.unpack_from('<H', btree, offset)
        nxt, = struct.unpack_from('<i', btree, offset + 8)
        left = 2048 - 12
        offset += 12
        while left > free:
            name = []
            while True:
                code, = struct.unpack_from('<H', btree, offset)
                offset += 2
                left -= 2
                if code == 0:
                    break
                name.append(chr(code))
            see_also, = struct.unpack_from('<H', btree, offset)
            topics, = struct.unpack_from('<I', btree, offset + 0xc)
            offset += 16
            left -= 16
            if see_also:
                while struct.unpack_from('<H', btree, offset)[0] != 0:
                    offset += 2
                    left -= 2
                offset += 2
                left -= 2
            else:
                offset += 4 * topics
                left -= 4 * topics
            offset += 8
            left -= 8
            words.append(''.join(name))
        offset += left
        if nxt == -1:
            break
    return words


def system_entries(system):
    entries, offset = {}, 4
    while offset + 4 <= len(system):
        code, length = struct.unpack_from('<HH', system, offset)
        entries[code] = system[offset + 4:offset + 4 + length]
        offset += 4 + length
    return entries


def main():
    chmls, chm, source = sys.argv[1:4]
    failures = []
    if not os.path.isfile(chm):
        print('no help file %s' % chm)
        return 1
    listing = subprocess.run([chmls, 'list', chm], capture_output=True, text=True).stdout
    inside = {m.group(1).lstrip('/') for m in re.finditer(r'^\s*\d+\s+\d+\s+\d+\s+(/\S+)$', listing, re.M)}
    wanted = []
    for root, _, files in os.walk(source):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), source).replace(os.sep, '/')
            if not rel.endswith('.hhp'):
                wanted.append(rel)
    for rel in sorted(wanted):
        if rel not in inside:
            failures.append('%s is not in the help file' % rel)
    pages = sorted(r for r in wanted if r.endswith('.html'))
    project = open(os.path.join(source, 'kvl.hhp'), encoding='utf-8').read()
    title = re.search(r'^Title=(.*)$', project, re.M).group(1).strip()

    with tempfile.TemporaryDirectory() as work:
        toc_bytes = extract(chmls, chm, '/toc.hhc', work) or b''
        try:
            toc = toc_bytes.decode('gbk')
        except UnicodeDecodeError:
            toc = ''
            failures.append('the contents are not GBK text')
        entries = re.findall(r'name="Name" value="([^"]*)">\s*<param name="Local" value="([^"]+)"', toc)
        listed = {local for _, local in entries}
        names = {local: name for name, local in entries}
        btree = extract(chmls, chm, '/$WWKeywordLinks/BTree', work)
        system = extract(chmls, chm, '/#SYSTEM', work) or b''

    for page in pages:
        parser = Links()
        parser.feed(open(os.path.join(source, page), encoding='utf-8').read())
        if not parser.title.strip():
            failures.append('%s has no title' % page)
        if page not in listed:
            failures.append('%s is not in the contents' % page)
        elif names[page] != parser.title.strip():
            failures.append('%s is in the contents as "%s"' % (page, names[page]))
        for section in parser.sections:
            if '%s#%s' % (page, section) not in listed:
                failures.append('%s#%s is not in the contents' % (page, section))
        for target in parser.targets:
            if re.match(r'^[a-z]+:', target):
                continue
            path = target.split('#')[0]
            if path and path not in inside:
                failures.append('%s names %s, which is not in the help file' % (page, target))

    index = open(os.path.join(source, 'index.hhk'), encoding='utf-8').read()
    wanted_words = re.findall(r'name="Name" value="([^"]+)"', index)
    for local in re.findall(r'name="Local" value="([^"]+)"', index):
        if local.split('#')[0] not in inside:
            failures.append('the index names %s, which is not in the help file' % local)
    found = keywords(btree) if btree else []
    if not btree:
        failures.append('the help file has no index')
    for word in wanted_words:
        if word not in found:
            failures.append('the index lacks "%s" (it holds %s)' % (word, ', '.join(found[:5])))
    for word in found:
        if '?' in word or word not in wanted_words:
            failures.append('the index holds "%s"' % word)

    sysent = system_entries(system)
    lcid = struct.unpack_from('<I', sysent.get(4, b'\0\0\0\0'))[0]
    if lcid != 0x0804:
        failures.append('the language in #SYSTEM is 0x%04x, not 0x0804' % lcid)
    if sysent.get(3, b'').rstrip(b'\0') != title.encode('gbk'):
        failures.append('the title in #SYSTEM is not "%s" in GBK' % title)

    for picture in (r for r in wanted if r.startswith('images/')):
        with open(os.path.join(source, picture), 'rb') as f:
            if f.read(8) != b'\x89PNG\r\n\x1a\n':
                failures.append('%s is not a PNG picture' % picture)
    for f in failures:
        print(f)
    print('%d files in the help file, %d pages, %d index keywords checked, %d faults' %
          (len(inside), len(pages), len(wanted_words), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
