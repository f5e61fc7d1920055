#!/usr/bin/env python3
# A short clerk's day driven through the accessibility bus alone (AT-SPI, as screen readers
# and interface automation see the program): no mouse, no coordinates. Run by
# scripts/atspi-test.sh, which gives it a display, a session bus and a fresh sample data file.
import os
import subprocess
import sys
import time

import pyatspi

PROGRAM = sys.argv[1]
failures = []


def wait_for(what, find, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            found = find()
        except Exception:  # the tree changes under the walk while windows open and close
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError("not found: " + what)


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for a in desktop:
        if a is not None and a.name == os.path.basename(PROGRAM):
            return a
    return None


def find(root, name=None, role=None, showing=True):
    """The first object under root with that name and role, walking the tree breadth first;
    the cells of tables are rows, not controls, and are not walked."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        if (name is None or node.name == name) and (role is None or node.getRole() == role):
            if not showing or node.getState().contains(pyatspi.STATE_SHOWING) or node.getRole() == pyatspi.ROLE_APPLICATION:
                return node
        if node.getRole() == pyatspi.ROLE_TABLE:
            continue
        queue.extend(node[i] for i in range(node.childCount))
    return None


def window(title):
    return wait_for("window " + title, lambda: find(app(), title, None))


def press(node, action="Press"):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    assert action in names, "%s offers %s, not %s" % (node.name, names, action)
    started = time.time()
    acts.doAction(names.index(action))
    # The press returns before what it opens runs.
    check(time.time() - started < 2.0, "%s › %s returned at once" % (node.name, action))


def button(root, name):
    return wait_for("button " + name, lambda: find(root, name, pyatspi.ROLE_PUSH_BUTTON) or
                    find(root, name, pyatspi.ROLE_TOGGLE_BUTTON))


def unnamed_focusable(root):
    out = []
    queue = [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        st = node.getState()
        if st.contains(pyatspi.STATE_FOCUSABLE) and st.contains(pyatspi.STATE_SHOWING) and not node.name.strip():
            out.append(node.getRoleName())
        if node.getRole() != pyatspi.ROLE_TABLE:
            queue.extend(node[i] for i in range(node.childCount))
    return out


def table_rows(table):
    return table.queryTable().nRows


def main():
    wait_for("the program on the bus", app, 60)
    main_window = wait_for("main window", lambda: find(app(), None, pyatspi.ROLE_FRAME))
    print("program:", app().name, "window:", main_window.name, flush=True)

    # 办理业务 from the side bar.
    press(button(main_window, "办理业务"))
    business = window("办理业务")
    check(unnamed_focusable(business) == [], "every focusable control of 办理业务 has a name")

    # Choose a partner: the picker's row chosen through the table's selection, then 选定.
    press(button(business, "往来单位(D)"))
    picker = window("选择往来单位")
    grid = wait_for("partner list", lambda: find(picker, "往来单位", pyatspi.ROLE_TABLE))
    rows = table_rows(grid)
    check(rows > 2, "the picker lists partners (%d)" % rows)
    grid.queryTable().addRowSelection(2)
    chosen_name = None
    t = grid.queryTable()
    for c in range(t.nColumns):
        if t.getColumnDescription(c) == "单位名称":
            chosen_name = t.getAccessibleAt(2, c).name
    press(button(picker, "选定"))
    partner_box = wait_for("partner chosen", lambda: (lambda b: b if b and b.queryText().getText(0, -1) else None)(
        find(business, "往来单位", pyatspi.ROLE_TEXT)))
    shown = partner_box.queryText().getText(0, -1)
    check(chosen_name is not None and shown == chosen_name,
          "the partner chosen through the selection is the one taken (%s / %s)" % (chosen_name, shown))

    # The documents and their footer: the balance read from the grid.
    documents = wait_for("document list", lambda: find(business, "业务单据", pyatspi.ROLE_TABLE))
    open_rows = table_rows(documents)
    footer = wait_for("footer", lambda: documents.description if "合计" in documents.description else None)
    print("footer:", footer, flush=True)
    check("应收款余额" in footer, "the footer's balance can be read")

    # Settled documents too, through the check box's toggle.
    box = wait_for("check box", lambda: find(business, "显示已结帐单据(X)", pyatspi.ROLE_CHECK_BOX))
    box.queryAction().doAction(0)
    wait_for("settled documents listed", lambda: table_rows(documents) > open_rows or None, 10)
    check(table_rows(documents) > open_rows, "the toggle lists the settled documents (%d > %d)"
          % (table_rows(documents), open_rows))

    # A shipment editor from 添加's menu, then left without saving.
    add = button(business, "添加")
    press(add)
    entry = wait_for("menu entry", lambda: find(app(), "出货（应收款）", pyatspi.ROLE_MENU_ITEM))
    press(entry)
    editor = wait_for("shipment editor", lambda: find(app(), None, pyatspi.ROLE_DIALOG))
    print("editor:", editor.name, flush=True)
    check(unnamed_focusable(editor) == [], "every focusable control of the editor has a name")
    check(find(editor, "商品明细", pyatspi.ROLE_TABLE) is not None, "the goods lines grid is named")
    press(button(editor, "返回"))
    wait_for("editor closed", lambda: find(app(), None, pyatspi.ROLE_DIALOG) is None or None, 10)

    # Maintenance opens and closes.
    press(button(main_window, "数据库维护"))
    maintenance = window("数据库维护")
    check(unnamed_focusable(maintenance) == [], "every focusable control of 数据库维护 has a name")
    press(button(maintenance, "返回"))
    wait_for("maintenance closed", lambda: find(app(), "数据库维护", pyatspi.ROLE_DIALOG) is None or None, 10)

    # The end of the day.
    press(button(main_window, "退出本系统"))


if __name__ == "__main__":
    proc = None
    try:
        main()
    except AssertionError as e:
        failures.append(str(e))
        print("FAIL", e, flush=True)
    print("%d failure(s)" % len(failures), flush=True)
    sys.exit(1 if failures else 0)
