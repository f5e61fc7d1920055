#!/usr/bin/python3
"""What a user waits for when LibreOffice opens a file: an office loads each file
into a frame of its own through the UNO bridge, as its File > Open does, and for
each the script reports, as one JSON line:
  open   seconds until the document is loaded and its first page is laid out in the
         window (loadComponentFromURL returns, then the view shows page 1),
  full   seconds until the layout has reached the last page (the page count is final),
  pages  the page count (a text document), rows the rows of all sheets (a workbook),
  cpu    CPU seconds of the office process over the whole (open and full).
Writer lays out the first pages before it returns and the rest in the background;
'open' is the wait before the user can read and scroll, 'full' the wait for the
whole document.

The office runs headless (Debian's -nogui packages bring no window system plugin)
and loads into hidden frames, the only ones a headless Calc loads into; a hidden
frame still has a view that lays the pages out.

Needs Debian's python3-uno (hence /usr/bin/python3):
  /usr/bin/python3 bench/libreoffice_view.py FILE [FILTER] ...
A FILTER argument after a file names the import filter for it (e.g. "HTML (StarCalc)").
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def office_cpu(pid):
    # utime and stime of the office process, in seconds.
    fields = open('/proc/%d/stat' % pid).read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def office_pid(launcher):
    # The soffice script runs soffice.bin as its child.
    for _ in range(100):
        for entry in os.listdir('/proc'):
            if entry.isdigit():
                try:
                    stat = open('/proc/%s/stat' % entry).read()
                except OSError:
                    continue
                if '(soffice.bin)' in stat and int(stat.rsplit(')', 1)[1].split()[1]) in (launcher, os.getpid()):
                    return int(entry)
        time.sleep(0.1)
    return launcher


def measure(desktop, pid, path, infilter):
    options = (prop('Hidden', True),) + ((prop('FilterName', infilter),) if infilter else ())
    cpu0 = office_cpu(pid)
    start = time.monotonic()
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), '_blank', 0, options)
    if doc is None:
        return {'file': path, 'error': 'not loaded'}
    controller = doc.getCurrentController()
    writer = doc.supportsService('com.sun.star.text.TextDocument')
    pages = 0
    if writer:
        cursor = controller.getViewCursor()
        cursor.jumpToFirstPage()
        cursor.getPage()
    opened = time.monotonic() - start
    rows = 0
    if writer:
        cursor.jumpToLastPage()
        pages = cursor.getPage()
        cursor.jumpToFirstPage()
    else:
        # The rows the sheets hold, to be sure the load read the whole file.
        for sheet in doc.getSheets():
            used = sheet.createCursor()
            used.gotoEndOfUsedArea(False)
            rows += used.getRangeAddress().EndRow + 1
    full = time.monotonic() - start
    cpu = office_cpu(pid) - cpu0
    doc.close(True)
    return {'file': path, 'open': round(opened, 2), 'full': round(full, 2), 'pages': pages, 'rows': rows,
            'cpu': round(cpu, 2)}


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    jobs = []
    while args:
        path = os.path.abspath(args.pop(0))
        infilter = args.pop(0) if args and not os.path.exists(args[0]) else None
        jobs.append((path, infilter))
    work = tempfile.mkdtemp(prefix='kvl-view-')
    pipe = 'kvlview%d' % os.getpid()
    launcher = subprocess.Popen(['soffice', '-env:UserInstallation=file://' + work, '--norestore', '--nologo',
                                 '--nodefault', '--headless', '--accept=pipe,name=%s;urp;' % pipe],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
    remote = None
    for _ in range(300):
        try:
            remote = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
            break
        except Exception:
            time.sleep(0.2)
    if remote is None:
        print(json.dumps({'error': 'the office did not start'}))
        launcher.kill()
        return 1
    pid = office_pid(launcher.pid)
    try:
        desktop = remote.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', remote)
        # A first small document sets the office up (fonts, filters); it is not measured.
        warm = os.path.join(work, 'warm.txt')
        open(warm, 'w').write('warm up\n')
        measure(desktop, pid, warm, None)
        for path, infilter in jobs:
            try:
                print(json.dumps(measure(desktop, pid, path, infilter)), flush=True)
            except Exception as e:  # noqa: BLE001 - a file the office cannot open is reported, the others measured
                print(json.dumps({'file': path, 'error': str(e)}), flush=True)
        try:
            desktop.terminate()
        except Exception:  # noqa: BLE001 - the bridge goes down with the office
            pass
        launcher.wait(timeout=60)
    finally:
        if launcher.poll() is None:
            os.kill(pid, 15)
            launcher.wait(timeout=60)
        subprocess.run(['rm', '-rf', work])
    return 0


if __name__ == '__main__':
    sys.exit(main())
