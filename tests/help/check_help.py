#!/usr/bin/env python3
"""The compiled help file against its sources: every page, style sheet and picture
of help/ is in KVL.CHM, the contents list every page, and every link and picture a
page names is in the file. The file is listed with chmls (Debian's fp-utils), which
shares nothing with the compiler's project.

  check_help.py CHMLS KVL.CHM HELP_SOURCE_FOLDER
"""
import os
import re
import subprocess
import sys
from html.parser import HTMLParser


class Links(HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []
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

    def handle_endtag(self, tag):
        if tag == 'title':
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data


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
    toc = open(os.path.join(source, 'toc.hhc'), encoding='utf-8').read()
    listed = set(re.findall(r'name="Local" value="([^"]+)"', toc))
    for page in pages:
        if page not in listed:
            failures.append('%s is not in the contents' % page)
        parser = Links()
        parser.feed(open(os.path.join(source, page), encoding='utf-8').read())
        if not parser.title.strip():
            failures.append('%s has no title' % page)
        for target in parser.targets:
            if re.match(r'^[a-z]+:', target):
                continue
            path = target.split('#')[0]
            if path and path not in inside:
                failures.append('%s names %s, which is not in the help file' % (page, target))
    for picture in (r for r in wanted if r.startswith('images/')):
        with open(os.path.join(source, picture), 'rb') as f:
            if f.read(8) != b'\x89PNG\r\n\x1a\n':
                failures.append('%s is not a PNG picture' % picture)
    for f in failures:
        print(f)
    print('%d files in the help file, %d pages checked, %d faults' % (len(inside), len(pages), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
