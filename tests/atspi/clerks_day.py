#!/usr/bin/env python3
# A clerk's day driven through the accessibility bus alone (AT-SPI, as screen readers and
# interface automation see the program): no mouse, no coordinates, no second process. A
# partner is chosen, a shipment of two lines and a purchase are entered (goods from the
# picker, quantities and prices typed into the cells), both are settled, the balances read
# from the footer, the partner's report previewed and its page read, the list exported, the
# data file backed up and restored, and the program left; the stored documents are then read
# back from the data file. Run by scripts/atspi-test.sh, which gives it a display, a session
# bus and a fresh sample data file next to the program.
import os
import re
import sqlite3
import sys
import time
from decimal import Decimal

import pyatspi

PROGRAM = sys.argv[1]
DATA_DIR = os.path.dirname(os.path.abspath(PROGRAM))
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
        if (name is None or node.name.strip() == name) and (role is None or node.getRole() == role) \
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


def cell(table, row, title):
    t = table.queryTable()
    for c in range(t.nColumns):
        if t.getColumnDescription(c) == title:
            return t.getAccessibleAt(row, c)
    raise AssertionError("no column %s in %s" % (title, table.name))


def text_of(node):
    return node.queryText().getText(0, -1) if node is not None else None


def set_cell(table, row, title, text):
    """Typed into the cell and confirmed, through the cell's editable text."""
    cell(table, row, title).queryEditableText().setTextContents(text)


def toggle(node):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    acts.doAction(names.index("Toggle"))


def find_row(table, title, value):
    for r in range(table_rows(table)):
        if cell(table, r, title).name == value:
            return r
    return None


def units(text):
    """An amount as shown ("1,234.50", "-10.00", or empty for 0) in ten-thousandths."""
    text = text.replace(",", "").strip()
    return int(Decimal(text) * 10000) if text else 0


def footer_amount(table, title):
    m = re.search(re.escape(title) + r" (-?[\d,]*\.?\d*)", table.description)
    return units(m.group(1)) if m else 0


def first(root, wanted):
    """The first showing object under root, breadth first, that `wanted` accepts; the cells of
    tables, the entries of lists are not walked."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        if node.getState().contains(pyatspi.STATE_SHOWING) and wanted(node):
            return node
        if node.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST):
            queue.extend(node[i] for i in range(node.childCount))
    return None


def find_prefix(root, prefix):
    return first(root, lambda node: node.name.startswith(prefix))


def boxes():
    """The message boxes shown."""
    a = app()
    return [a[i] for i in range(a.childCount) if a[i] is not None and a[i].getRole() == pyatspi.ROLE_ALERT
            and a[i].getState().contains(pyatspi.STATE_SHOWING)] if a is not None else []


def answer_questions():
    """Yes to any question on screen; None, so it can run inside a wait."""
    for box in boxes():
        for name in ("是(Y)", "是", "确定", "Yes", "OK"):
            b = find(box, name, pyatspi.ROLE_PUSH_BUTTON)
            if b is not None:
                print("answered", box.name, "›", name, flush=True)
                b.queryAction().doAction(0)
                return None
    return None


def answer(text, buttons, timeout=20):
    """Waits for the box saying `text` and presses the first of `buttons` it has."""
    def shown():
        for box in boxes():
            if find(box, text) is not None:
                return box
        return None
    box = wait_for("box " + text, shown, timeout)
    for name in buttons:
        b = find(box, name, pyatspi.ROLE_PUSH_BUTTON)
        if b is not None:
            print("answered", text, "›", name, flush=True)
            b.queryAction().doAction(0)
            return
    raise AssertionError("no button %s in the box %s" % (buttons, text))


def file_name_box(dialog):
    """The file dialog's name box, or None while it is not shown."""
    queue = [dialog]
    while queue:
        node = queue.pop(0)
        st = node.getState()
        if node.getRole() == pyatspi.ROLE_TEXT and st.contains(pyatspi.STATE_EDITABLE) \
                and st.contains(pyatspi.STATE_SHOWING) and node.parent.getRole() != pyatspi.ROLE_COMBO_BOX:
            return node
        if node.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST):
            queue.extend(node[i] for i in range(node.childCount))
    return None


def type_file_name(dialog, path):
    name = wait_for("file name box", lambda: file_name_box(dialog))
    name.queryEditableText().setTextContents(path)
    check(text_of(name) == path, "the file name typed into %s" % dialog.name)


def default_button(dialog, names):
    return wait_for("button %s" % (names,), lambda: next(
        (b for b in (find(dialog, n, pyatspi.ROLE_PUSH_BUTTON) for n in names) if b is not None), None))


def new_document(business, kind):
    add = button(business, "添加")
    press(add)
    press(wait_for("menu entry " + kind, lambda: find(add, kind, pyatspi.ROLE_MENU_ITEM)))
    return wait_for("editor " + kind, lambda: find(app(), None, pyatspi.ROLE_DIALOG))


def enter_line(lines, row, goods_row, quantity, price, amount):
    """One goods line: the item from the goods picker, quantity and price typed in, the
    amount worked out on leaving the price."""
    press(cell(lines, row, "商品名称"))
    picker = window("选择商品资料")
    goods = wait_for("goods list", lambda: find(picker, None, pyatspi.ROLE_TABLE))
    goods.queryTable().addRowSelection(goods_row)
    name = cell(goods, goods_row, "商品名称").name
    press(button(picker, "选定"))
    closed("选择商品资料")
    wait_for("goods taken", lambda: cell(lines, row, "商品名称").name == name or None, 10)
    set_cell(lines, row, "数量", quantity)
    set_cell(lines, row, "单价", price)
    toggle(cell(lines, row, "备注"))
    shown = wait_for("amount", lambda: (lambda t: t if amount in t else None)(cell(lines, row, "金额").name), 10)
    check(amount in shown, "line %d: %s x %s of %s makes %s" % (row + 1, quantity, price, name, shown))
    return name, units(quantity), units(price), units(amount)


def open_partner_picker(main_window):
    """办理业务 from the side bar and its partner picker; the business window and the picker."""
    press(button(main_window, "收付款管理"))
    press(button(main_window, "办理业务"))
    business = window("办理业务")
    press(button(business, "往来单位(D)"))
    return business, window("选择往来单位")


def leave(main_window):
    """系统管理 › 退出本系统, and the program ended."""
    press(button(main_window, "系统管理"))
    press(button(main_window, "退出本系统"))
    program_ended()


def program_ended():
    """Waits for the program to end, answering yes to any question on the way."""
    end = time.time() + 20
    while time.time() < end and app() is not None:
        answer_questions()
        time.sleep(0.5)
    check(app() is None, "the program ended")


def run(day_of, on_failure=None):
    """Runs a script's day and ends with its failures counted: 0 for none, 1 otherwise."""
    try:
        day_of()
    except AssertionError as e:
        failures.append(str(e))
        print("FAIL", e, flush=True)
        for box in boxes():
            print("box on screen:", box.name, [box[i].name for i in range(box.childCount)], flush=True)
        if on_failure:
            on_failure()
    print("%d failure(s)" % len(failures), flush=True)
    sys.exit(1 if failures else 0)


def pick_document(number):
    picker = window("选择未结帐单据")
    candidates = wait_for("candidates", lambda: find(picker, "未结帐单据", pyatspi.ROLE_TABLE))
    row = find_row(candidates, "单号", number)
    check(row is not None, "the picker offers %s" % number)
    candidates.queryTable().addRowSelection(row)
    press(button(picker, "选定"))
    closed("选择未结帐单据")


def verify_file(partner, shipment_no, purchase_no, settlement_no, goods):
    """The documents as stored, read from the data file once the program has ended."""
    db = sqlite3.connect(os.path.join(DATA_DIR, "KVL.DTA"))

    def money(v):
        return v if isinstance(v, int) else int(Decimal(str(v)) * 10000)

    partner_id = db.execute("select id from 往来单位 where 单位名称=?", (partner,)).fetchone()[0]

    def document(number):
        row = db.execute("select id, 类别, dw_id, \"应收款金额（出货）\", \"结帐、应付款金额（进货）\" "
                         "from sfk where 单号=?", (number,)).fetchall()
        check(len(row) == 1, "%s stored once" % number)
        i, kind, dw, receivable, payable = row[0]
        return i, kind, dw, money(receivable), money(payable)

    def lines(doc_id):
        return [(n, money(sl), money(dj), money(je)) for n, sl, dj, je in db.execute(
            "select 商品资料.商品名称, sl, dj, je from kcmx join 商品资料 on 商品资料.id=kcmx.kcsp_id "
            "where sf_id=? order by kcmx.id", (doc_id,))]

    ship = document(shipment_no)
    check(ship[1:] == ("出货", partner_id, 475000, 0), "the shipment as stored: %s" % (ship,))
    check(lines(ship[0]) == goods[:2], "the shipment's lines as stored: %s" % lines(ship[0]))
    purchase = document(purchase_no)
    check(purchase[1:] == ("进货", partner_id, 0, 100000), "the purchase as stored: %s" % (purchase,))
    check(lines(purchase[0]) == goods[2:], "the purchase's line as stored: %s" % lines(purchase[0]))
    settlement = document(settlement_no)
    check(settlement[1:] == ("结帐", partner_id, 0, 375000), "the settlement as stored: %s" % (settlement,))
    links = sorted(r[0] for r in db.execute("select sfid_mx from jzmx where sf_id=?", (settlement[0],)))
    check(links == sorted([ship[0], purchase[0]]), "the settlement links both documents: %s" % links)
    db.close()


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
    chosen_name = cell(grid, 2, "单位名称").name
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
    balance_before = footer_amount(documents, "应收款余额")

    # Settled documents too, through the check box's toggle.
    box = wait_for("check box", lambda: find(business, "显示已结帐单据(X)", pyatspi.ROLE_CHECK_BOX))
    box.queryAction().doAction(0)
    wait_for("settled documents listed", lambda: table_rows(documents) > open_rows or None, 10)
    check(table_rows(documents) > open_rows, "the toggle lists the settled documents (%d > %d)"
          % (table_rows(documents), open_rows))
    listed = table_rows(documents)

    # A shipment of two lines, each goods item taken from the picker, then saved.
    editor = new_document(business, "出货（应收款）")
    check(editor.name == "录入出货（应收款）", "the shipment editor opened (%s)" % editor.name)
    check(unnamed_focusable(editor) == [], "every focusable control of the editor has a name")
    lines = wait_for("goods lines", lambda: find(editor, "商品明细", pyatspi.ROLE_TABLE))
    shipment_no = text_of(find(editor, "单号", pyatspi.ROLE_TEXT))
    goods = [enter_line(lines, 0, 1, "3", "2.5", "7.50"), ]
    # Leaving the remark of the last line adds the next one, its goods cell current.
    set_cell(lines, 0, "备注", "第一行")
    toggle(cell(lines, 0, "商品名称"))
    wait_for("second line", lambda: table_rows(lines) == 2 or None, 10)
    goods.append(enter_line(lines, 1, 2, "4", "10", "40.00"))
    check("合计" in lines.description and "47.50" in lines.description,
          "the lines' footer reads the total (%s)" % lines.description)
    title = editor.name
    press(button(editor, "保存(Save)"))
    closed(title)
    wait_for("shipment listed", lambda: table_rows(documents) == listed + 1 or None, 15)
    check(find_row(documents, "单号", shipment_no) is not None, "the shipment %s is listed" % shipment_no)

    # A purchase of one line.
    editor = new_document(business, "进货（应付款）")
    check(editor.name == "录入进货（应付款）", "the purchase editor opened (%s)" % editor.name)
    lines = wait_for("goods lines", lambda: find(editor, "商品明细", pyatspi.ROLE_TABLE))
    purchase_no = text_of(find(editor, "单号", pyatspi.ROLE_TEXT))
    goods.append(enter_line(lines, 0, 3, "2", "5", "10.00"))
    title = editor.name
    press(button(editor, "保存(Save)"))
    closed(title)
    wait_for("purchase listed", lambda: table_rows(documents) == listed + 2 or None, 15)
    check(find_row(documents, "单号", purchase_no) is not None, "the purchase %s is listed" % purchase_no)
    balance_open = wait_for("footer after the documents", lambda: (lambda b: b if b != balance_before else None)(
        footer_amount(documents, "应收款余额")), 10)
    check(balance_open - balance_before == 375000,
          "the balance grew by 7.50 + 40.00 - 10.00 (%d -> %d)" % (balance_before, balance_open))

    # Settle both: the links grid starts empty, so the first document comes through the
    # grid's context menu, the second through the ellipsis of the empty line it leaves.
    editor = new_document(business, "结帐")
    check(editor.name == "结帐录入", "the settlement editor opened (%s)" % editor.name)
    links = wait_for("links", lambda: find(editor, "结帐明细", pyatspi.ROLE_TABLE))
    settlement_no = text_of(find(editor, "单号", pyatspi.ROLE_TEXT))
    acts = links.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    check("ShowMenu" in names, "the links grid offers its menu (%s)" % names)
    press(links, "ShowMenu")
    menu = links.getChildAtIndex(links.childCount - 1)
    press(wait_for("menu entry", lambda: find(menu, "添加新的单据", pyatspi.ROLE_MENU_ITEM)))
    pick_document(shipment_no)
    wait_for("first link", lambda: cell(links, 0, "单号").name == shipment_no or None, 10)
    press(cell(links, table_rows(links) - 1, "制单日期"))
    pick_document(purchase_no)
    wait_for("second link", lambda: find_row(links, "单号", purchase_no) is not None or None, 10)
    check("37.50" in links.description, "the settlement's footer reads 37.50 (%s)" % links.description)
    title = editor.name
    press(button(editor, "保存(Save)"))
    closed(title)

    # The balances once settled: both documents carry the settlement's number.
    wait_for("settlement listed", lambda: find_row(documents, "单号", settlement_no) is not None or None, 15)
    for number in (shipment_no, purchase_no):
        row = find_row(documents, "单号", number)
        check(row is not None and cell(documents, row, "结帐单号").name == settlement_no,
              "%s is settled by %s" % (number, settlement_no))
    balance_settled = footer_amount(documents, "应收款余额")
    print("footer:", documents.description, flush=True)
    check(balance_settled == balance_before, "settled, the balance is as before (%d)" % balance_settled)

    # Print preview of the partner's documents: the page's text read from the page area.
    printing = button(business, "打印")
    press(printing)
    press(wait_for("report entry", lambda: find(printing, "往来单位业务明细表", pyatspi.ROLE_MENU_ITEM)))
    preview = wait_for("preview", lambda: answer_questions() or find_prefix(app(), "打印预览"), 30)
    page = wait_for("page area", lambda: find_prefix(preview, "第 1 页"), 30)
    text = wait_for("page text", lambda: page.description or None, 30)
    print("page:", text.replace("\n", " | ")[:300], flush=True)
    check(shipment_no in text and purchase_no in text, "the page shown lists both documents")
    title = preview.name
    press(button(preview, "退出"))
    closed(title)

    # Export: the save dialog, a name typed in, the file written.
    press(button(business, "导出"))
    dialog = window("数据导出为...")
    exported = os.path.join(DATA_DIR, "业务单据.xls")
    type_file_name(dialog, exported)
    press(default_button(dialog, ("保存(S)", "保存", "Save")))
    answer("导出成功，现在打开它吗？", ("否(N)", "否", "No"))
    check(os.path.exists(exported) and os.path.getsize(exported) > 0, "the export was written (%s)" % exported)
    if os.path.exists(exported):
        with open(exported, "rb") as f:
            check(shipment_no.encode("ascii", "ignore") in f.read(), "the export holds the shipment")

    # Back up and restore in 数据库维护.
    press(button(business, "返回"))
    closed("办理业务")
    press(button(main_window, "系统管理"))
    press(button(main_window, "数据库维护"))
    maintenance = window("数据库维护")
    unnamed = unnamed_focusable(maintenance)
    check(unnamed == [], "every focusable control of 数据库维护 has a name %s" % unnamed)
    backup = os.path.join(DATA_DIR, "clerks-day.kvl")
    press(button(maintenance, "数据备份(B)"))
    dialog = window("数据备份到哪个文件")
    type_file_name(dialog, backup)
    press(default_button(dialog, ("保存(S)", "保存", "Save")))
    answer("数据库备份成功！", ("确定", "OK"), 60)
    check(os.path.exists(backup) and os.path.getsize(backup) > 4, "the backup was written")
    maintenance = window("数据库维护")
    press(button(maintenance, "数据恢复(R)"))
    dialog = window("数据从哪个文件中恢复")
    type_file_name(dialog, backup)
    press(default_button(dialog, ("打开(O)", "打开", "Open")))
    answer("恢复成功！", ("确定", "OK"), 60)
    maintenance = window("数据库维护")
    press(button(maintenance, "取消(Esc)"))
    closed("数据库维护")

    # The end of the day: any question on the way answered yes.
    press(button(main_window, "退出本系统"))
    program_ended()

    verify_file(chosen_name, shipment_no, purchase_no, settlement_no, goods)


if __name__ == "__main__":
    run(main)
