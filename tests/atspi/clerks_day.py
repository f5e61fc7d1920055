#!/usr/bin/env python3
# A short clerk's day driven through the accessibility bus alone (AT-SPI, as screen readers
# and interface automation see the program): no mouse, no coordinates. Run by
# scripts/atspi-test.sh, which gives it a display, a session bus and a fresh sample data file.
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
    # The bus is the test's own: the program is the one application on it.
    desktop = pyatspi.Registry.getDesktop(0)
    for a in desktop:
        if a is not None and a.childCount > 0:
            return a
    return None


def find(root, name=None, role=None, showing=True, not_role=None):
    """The first object under root with that name and role, walking the tree breadth first;
    the cells of tables are rows, not controls, and are not walked."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        if (name is None or node.name == name) and (role is None or node.getRole() == role) \
                and (not_role is None or node.getRole() != not_role):
            if not showing or node.getState().contains(pyatspi.STATE_SHOWING) or node.getRole() == pyatspi.ROLE_APPLICATION:
                return node
        if node.getRole() == pyatspi.ROLE_TABLE:
            continue
        queue.extend(node[i] for i in range(node.childCount))
    return None


def window(title):
    return wait_for("window " + title, lambda: find(app(), title, None, not_role=pyatspi.ROLE_PUSH_BUTTON))


def press(node, action="Press"):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    label = node.name
    assert action in names, "%s offers %s, not %s" % (label, names, action)
    started = time.time()
    acts.doAction(names.index(action))
    # The press returns before what it opens runs.
    check(time.time() - started < 2.0, "%s › %s returned at once" % (label, action))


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
            parent = node.parent
            out.append("%s in %s %s" % (node.getRoleName(), parent.getRoleName() if parent else "", parent.name if parent else ""))
        if node.getRole() != pyatspi.ROLE_TABLE:
            queue.extend(node[i] for i in range(node.childCount))
    return out


def closed(title):
    """Waits for the window to go, answering yes to a question it asks on the way."""
    def gone():
        for name in ("是(Y)", "是", "确定", "Yes", "OK"):
            for role in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                box = find(app(), None, role)
                b = find(box, name, pyatspi.ROLE_PUSH_BUTTON) if box is not None and box.name != title else None
                if b is not None:
                    print("answered", box.name, "›", name, flush=True)
                    b.queryAction().doAction(0)
                    return None
        return find(app(), title, None, not_role=pyatspi.ROLE_PUSH_BUTTON) is None or None
    wait_for(title + " closed", gone, 15)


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
    entry = wait_for("menu entry", lambda: find(add, "出货（应收款）", pyatspi.ROLE_MENU_ITEM))
    press(entry)
    editor = wait_for("shipment editor", lambda: find(app(), None, pyatspi.ROLE_DIALOG))
    print("editor:", editor.name, flush=True)
    check(unnamed_focusable(editor) == [], "every focusable control of the editor has a name")
    check(find(editor, "商品明细", pyatspi.ROLE_TABLE) is not None, "the goods lines grid is named")
    press(button(editor, "取消(Esc)"))
    closed(editor.name)

    # Maintenance, from the side bar's last group, opens and closes.
    press(button(main_window, "系统管理"))
    press(button(main_window, "数据库维护"))
    maintenance = window("数据库维护")
    unnamed = unnamed_focusable(maintenance)
    check(unnamed == [], "every focusable control of 数据库维护 has a name %s" % unnamed)
    press(button(maintenance, "取消(Esc)"))
    closed("数据库维护")

    # The end of the day: any question on the way answered yes.
    press(button(main_window, "退出本系统"))
    end = time.time() + 20
    while time.time() < end and app() is not None:
        try:
            for name in ("是(Y)", "是", "确定", "Yes", "OK"):
                b = find(app(), name, pyatspi.ROLE_PUSH_BUTTON)
                if b is not None:
                    print("answered", name, flush=True)
                    b.queryAction().doAction(0)
                    break
        except Exception:
            pass
        time.sleep(0.5)
    check(app() is None, "the program ended")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        failures.append(str(e))
        print("FAIL", e, flush=True)
    print("%d failure(s)" % len(failures), flush=True)
    sys.exit(1 if failures else 0)
