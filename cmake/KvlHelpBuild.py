#!/usr/bin/env python3
"""Compiles the user manual in help/ into KVL.CHM.

  KvlHelpBuild.py CHMCMD SOURCE_FOLDER WORK_FOLDER OUTPUT_CHM

The viewers read a compiled help file by the code page of its language (Chinese,
PRC: GBK) wherever the file keeps text as bytes: the project's title, the contents
and the page titles. The index is the exception: chmcmd keeps its keywords as
UTF-16 and reads them from a UTF-8 .hhk, so a GBK index turns every keyword into
"?"; and xchm reads that index right only while it fits one block of chmcmd's
keyword tree (about fifty keywords: beyond, pieces of the tree's inner block show as
keywords). The sources stay UTF-8 (the same pages are shown in a browser); the copies
compiled here are converted.

The contents are made from the pages themselves, in the order of the project's
[FILES]: each page under its title, each of its sections (<h2 id=...>) under the
page. xchm's search cannot match Chinese words in the compiled full-text index (it
reads the index's words byte by byte), but with 只查找标题 it searches the titles of
the contents, so every section is one.
"""
import html
import os
import re
import shutil
import subprocess
import sys


def pages_in_order(project):
    pages, in_files = [], False
    for line in project.splitlines():
        line = line.strip()
        if line.startswith('['):
            in_files = line.upper() == '[FILES]'
        elif in_files and line.endswith('.html'):
            pages.append(line)
    return pages


def title_and_sections(text):
    m = re.search(r'<title>(.*?)</title>', text, re.S)
    title = html.unescape(re.sub(r'\s+', ' ', m.group(1)).strip()) if m else ''
    sections = []
    for sid, inner in re.findall(r'<h2 id="([^"]+)"[^>]*>(.*?)</h2>', text, re.S):
        name = html.unescape(re.sub(r'<[^>]+>', '', inner))
        sections.append((sid, re.sub(r'\s+', ' ', name).strip()))
    return title, sections


def sitemap_entry(name, local):
    return ('<li><object type="text/sitemap"><param name="Name" value="%s">'
            '<param name="Local" value="%s"></object>\n' % (html.escape(name, quote=True), local))


def contents(source, pages):
    out = ['<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">\n<html>\n<head>\n'
           '<meta http-equiv="Content-Type" content="text/html; charset=gbk">\n</head>\n<body>\n<ul>\n']
    for page in pages:
        title, sections = title_and_sections(open(os.path.join(source, page), encoding='utf-8').read())
        out.append(sitemap_entry(title, page))
        if sections:
            out.append('<ul>\n')
            out.extend(sitemap_entry(name, '%s#%s' % (page, sid)) for sid, name in sections)
            out.append('</ul>\n')
    out.append('</ul>\n</body>\n</html>\n')
    return ''.join(out)


def to_gbk(text):
    # A character GBK lacks would be lost in the viewer: fail the build instead.
    return text.encode('gbk')


def main():
    chmcmd, source, work, output = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(source, work)
    project = open(os.path.join(source, 'kvl.hhp'), encoding='utf-8').read()
    pages = pages_in_order(project)
    with open(os.path.join(work, 'toc.hhc'), 'wb') as f:
        f.write(to_gbk(contents(source, pages)))
    with open(os.path.join(work, 'kvl.hhp'), 'wb') as f:
        f.write(to_gbk(project))
    for page in pages:
        text = open(os.path.join(source, page), encoding='utf-8').read()
        text = re.sub(r'charset=utf-8', 'charset=gbk', text, count=1, flags=re.I)
        with open(os.path.join(work, page), 'wb') as f:
            f.write(to_gbk(text))
    done = subprocess.run([chmcmd, '--no-html-scan', '--verbosity', '0', 'kvl.hhp'], cwd=work,
                          stdout=subprocess.DEVNULL)
    if done.returncode != 0:
        return done.returncode
    shutil.copyfile(os.path.join(work, 'KVL.CHM'), output)
    return 0


if __name__ == '__main__':
    sys.exit(main())
