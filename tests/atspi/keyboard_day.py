#!/usr/bin/env python3
# The rest of the clerk's day as a keyboard and screen-reader user lives it: a partner with a
# credit limit and a goods item added in the master-data dialogs, their codes taken from the
# pinyin of the names, a unit added in the code-table picker (its short code following the
# name) and chosen there; a shipment dated by typing over the selected date, over the
# partner's credit limit, refused once and then kept; the statement of account over a typed
# period; the statistics and aging windows filtered, with Esc in an open drop-down list
# closing only the list; an .xlsx export. What was stored is then read from the data file.
# Runs on the sample file and on an empty one: everything it uses it makes itself. Keys go to
# the program as the keyboard's own (xdotool), everything else through the accessibility bus.
import os
import re
import sqlite3
import subprocess
import time
import zipfile

import pyatspi

import clerks_day as day
from clerks_day import (answer, app, boxes, button, cell, check, closed, find, find_prefix, find_row, new_document,
                        press, set_cell, table_rows, text_of, toggle, type_file_name, wait_for, window)

PARTNER = "江南五金商行"
PARTNER_CODE = "JNWJSH"
GOODS = "不锈钢螺丝"
GOODS_CODE = "BXGLS"
UNIT = "千克"
UNIT_CODE = "QK"
TYPED_DATE = "2025/03/01"
STORED_DATE = "2025-03-01 00:00:00"


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)
    time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)
    time.sleep(0.3)


def answer_containing(part, buttons):
    """Presses the first of `buttons` in the box whose text holds `part`; returns the text."""
    def shown():
        for box in boxes():
            for i in range(box.childCount):
                if part in box[i].name:
                    return box, box[i].name
        return None
    box, text = wait_for("box with " + part, shown)
    for name in buttons:
        b = find(box, name, pyatspi.ROLE_PUSH_BUTTON)
        if b is not None:
            print("answered", text, "›", name, flush=True)
            b.queryAction().doAction(0)
            return text
    raise AssertionError("no button %s in the box %s" % (buttons, text))


def top_level(node):
    while node.parent is not None and node.parent.getRole() != pyatspi.ROLE_APPLICATION:
        node = node.parent
    return node


def focus(node):
    """The keyboard focus on node. Without a window manager nobody hands the X input focus back
    to the window under a box or a preview that closed, so its top-level window takes it first."""
    node.queryComponent().grabFocus()
    time.sleep(0.2)
    if not node.getState().contains(pyatspi.STATE_FOCUSED):
        title = top_level(node).name
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                               capture_output=True, text=True).stdout.split()
        for window_id in found:
            subprocess.run(["xdotool", "windowfocus", "--sync", window_id])
        node.queryComponent().grabFocus()
    wait_for("focus on " + node.name, lambda: node.getState().contains(pyatspi.STATE_FOCUSED) or None, 5)


def dialog(title, with_button="确定(Yes)"):
    """The edit dialog of that title (a list window inside the main window may share it)."""
    def shown():
        a = app()
        for i in range(a.childCount if a is not None else 0):
            w = a[i]
            if w is not None and w.name == title and w.getRole() == pyatspi.ROLE_DIALOG \
                    and find(w, with_button, pyatspi.ROLE_PUSH_BUTTON) is not None:
                return w
        return None
    return wait_for("dialog " + title, shown)


def working_window(main_window, title):
    return wait_for("working window " + title, lambda: find(main_window, title, pyatspi.ROLE_FILLER)
                    or find(main_window, title, pyatspi.ROLE_DIALOG))


def box_of(node, name):
    return wait_for("box " + name, lambda: find(node, name, pyatspi.ROLE_TEXT))


def set_text(node, name, text):
    box = box_of(node, name)
    box.queryEditableText().setTextContents(text)
    check(text_of(box) == text, "%s takes %s" % (name, text))
    return box


def type_date(box, text):
    """Selects all of a date box and types the date over it, as a clerk does."""
    focus(box)
    keys("ctrl+a")
    type_text(text)
    keys("Tab")
    check(text_of(box) == text, "the date typed over the selection shows as typed (%s)" % text_of(box))


def row_of(grid, column, value, timeout=15):
    # Row 0 is a row: the wait needs a true value.
    return wait_for("row %s in %s" % (value, grid.name), lambda: (lambda r: None if r is None else [r])(
        find_row(grid, column, value)), timeout)[0]


def refused_date(box, text, field):
    """A date that does not exist, typed over the selection: the program's message, and the
    box keeps the text for mending."""
    focus(box)
    keys("ctrl+a")
    type_text(text)
    keys("Tab")
    shown = answer_containing("不是有效的日期", ("确定", "OK"))
    check(shown == "%s：“%s”不是有效的日期。" % (field, text), "the program's message for %s (%s)" % (text, shown))
    check(text_of(box) == text, "the impossible date stays to be mended (%s)"
          % text_of(box))


def choose_row(picker_title, column, value):
    picker = window(picker_title)
    grid = wait_for("list of " + picker_title, lambda: find(picker, None, pyatspi.ROLE_TABLE))
    row = row_of(grid, column, value)
    grid.queryTable().addRowSelection(row)
    press(button(picker, "选定"))
    closed(picker_title)


def add_in(main_window, title):
    """The master-data list window from the side bar, and its dialog for a new record."""
    press(button(main_window, title))
    records = working_window(main_window, title)
    press(button(records, "添加"))
    return records, dialog(title)


def code_from_name(edit, name_field, code_field, expected):
    """The pinyin button writes the code of the name into the code box."""
    press(button(edit, "“%s”的拼音简码(P)" % name_field))
    code = wait_for("code", lambda: text_of(box_of(edit, code_field)) or None, 5)
    check(code == expected, "the pinyin button fills %s from %s (%s)" % (code_field, name_field, code))


def add_partner(main_window):
    press(button(main_window, "基础资料"))
    partners, edit = add_in(main_window, "往来单位")
    set_text(edit, "单位名称", PARTNER)
    code_from_name(edit, "单位名称", "单位编号", PARTNER_CODE)
    set_text(edit, "信用额度", "100")
    save_and_end_series(edit, "单位名称")
    grid = find(partners, "往来单位", pyatspi.ROLE_TABLE)
    check(find_row(grid, "单位名称", PARTNER) is not None, "the new partner is listed")
    press(button(partners, "返回"))


def save_and_end_series(edit, name):
    """确定 saves the record and leaves the dialog on a fresh one for the next; 取消 then ends
    the series without a question."""
    press(button(edit, "确定(Yes)"))
    wait_for("fresh record", lambda: text_of(box_of(edit, name)) == "" or None, 10)
    press(button(edit, "取消(Esc)"))
    closed_dialog(edit)


def closed_dialog(node):
    wait_for("dialog %s closed" % node.name, lambda: not node.getState().contains(pyatspi.STATE_SHOWING) or None, 10)


def add_goods(main_window):
    goods, edit = add_in(main_window, "商品资料")
    set_text(edit, "商品名称", GOODS)
    code_from_name(edit, "商品名称", "商品编号", GOODS_CODE)

    # A unit the code table does not have yet, added inside its picker and then chosen.
    press(find(box_of(edit, "计量单位"), "选择", pyatspi.ROLE_PUSH_BUTTON))
    picker = window("选择计量单位")
    press(button(picker, "添加"))
    unit = dialog("计量单位")
    name = box_of(unit, "计量单位")
    focus(name)
    type_text("ab")  # typed keys first: the short code follows each key
    check(text_of(box_of(unit, "拼音简码")) == "ab", "the short code follows typed keys (%s)"
          % text_of(box_of(unit, "拼音简码")))
    # Then set as a dictation tool sets it, and 确定 pressed without leaving the box.
    name.queryEditableText().setTextContents(UNIT)
    time.sleep(0.5)
    short = text_of(box_of(unit, "拼音简码"))
    check(short == UNIT_CODE, "the short code follows the name set from outside (%s)" % short)
    save_and_end_series(unit, "计量单位")
    choose_row("选择计量单位", "计量单位", UNIT)
    check(text_of(box_of(edit, "计量单位")) == UNIT, "the unit chosen in the picker is the goods item's")

    set_text(edit, "参考销价", "50")
    save_and_end_series(edit, "商品名称")
    press(button(goods, "返回"))


def shipment_over_credit(main_window):
    business, _ = day.open_partner_picker(main_window)
    choose_row("选择往来单位", "单位名称", PARTNER)
    wait_for("partner chosen", lambda: text_of(find(business, "往来单位", pyatspi.ROLE_TEXT)) == PARTNER or None)

    editor = new_document(business, "出货（应收款）")
    number = text_of(box_of(editor, "单号"))
    refused_date(box_of(editor, "日期"), "2025/02/30", "制单日期")
    type_date(box_of(editor, "日期"), TYPED_DATE)
    lines = wait_for("goods lines", lambda: find(editor, "商品明细", pyatspi.ROLE_TABLE))
    press(cell(lines, 0, "商品名称"))
    choose_row("选择商品资料", "商品名称", GOODS)
    wait_for("goods taken", lambda: cell(lines, 0, "商品名称").name == GOODS or None, 10)
    check(cell(lines, 0, "计量单位").name == UNIT, "the line takes the goods item's unit")
    set_cell(lines, 0, "数量", "3")
    set_cell(lines, 0, "单价", "50")
    toggle(cell(lines, 0, "备注"))
    wait_for("amount", lambda: "150.00" in cell(lines, 0, "金额").name or None, 10)

    # Over the credit limit: refused once (the editor stays, with its lines), then kept.
    title = editor.name
    press(button(editor, "保存(Save)"))
    question = answer_containing("超过信用额度", ("否(N)", "否", "No"))
    check(question == "保存后［%s］的应收款余额将达到 150.00 元，超过信用额度 100.00 元，仍然保存吗？" % PARTNER,
          "the credit question names the partner, the balance and the limit")
    time.sleep(1)
    check(editor.getState().contains(pyatspi.STATE_SHOWING) and cell(lines, 0, "商品名称").name == GOODS,
          "answered no, the shipment stays open in its editor")
    press(button(editor, "保存(Save)"))
    answer_containing("超过信用额度", ("是(Y)", "是", "Yes"))
    closed(title)
    documents = wait_for("document list", lambda: find(business, "业务单据", pyatspi.ROLE_TABLE))
    wait_for("shipment listed", lambda: find_row(documents, "单号", number) is not None or None, 15)
    return business, number


def statement(business, number):
    printing = button(business, "打印")
    press(printing)
    press(wait_for("statement entry", lambda: find(printing, "往来单位对账单", pyatspi.ROLE_MENU_ITEM)))
    period = dialog("往来单位对账单")
    type_date(wait_for("start date", lambda: find(period, "起始日期", pyatspi.ROLE_SPIN_BUTTON)
                       or find(period, "起始日期", pyatspi.ROLE_TEXT)), TYPED_DATE)
    press(button(period, "确定(Yes)"))
    preview = wait_for("preview", lambda: find_prefix(app(), "打印预览"), 30)
    page = wait_for("page area", lambda: find_prefix(preview, "第 1 页"), 30)
    text = wait_for("page text", lambda: page.description or None, 30)
    check(number in text and PARTNER in text, "the statement lists the shipment for %s" % PARTNER)
    title = preview.name
    press(button(preview, "退出"))
    closed(title)


def esc_closes_only_the_list(main_window, title, combo):
    """Esc in the open list of a combo box closes the list, the window stays."""
    window_ = working_window(main_window, title)
    box = wait_for("combo " + combo, lambda: find(window_, combo, pyatspi.ROLE_COMBO_BOX))
    for opener in ("alt+Down", "F4"):
        # The box takes the focus from the keyboard: the next control's focus and Shift+Tab.
        focus(next_text_after(window_, box))
        keys("shift+Tab")
        wait_for("focus on the combo", lambda: box.getState().contains(pyatspi.STATE_FOCUSED) or None, 5)
        keys(opener)
        opened = wait_for("list open", lambda: box.getState().contains(pyatspi.STATE_EXPANDED) or None, 5)
        keys("Escape")
        time.sleep(0.5)
        check(opened and not box.getState().contains(pyatspi.STATE_EXPANDED)
              and working_window(main_window, title).getState().contains(pyatspi.STATE_SHOWING),
              "%s: Esc in the list opened by %s closes the list, the window stays" % (title, opener))


def next_text_after(window_, node):
    """The first focusable text box after node among its siblings."""
    parent = node.parent
    index = node.getIndexInParent()
    for i in range(index + 1, parent.childCount):
        candidate = parent[i]
        if candidate.getRole() == pyatspi.ROLE_TEXT:
            return candidate
    raise AssertionError("no text box after " + node.name)


def statistics(main_window, number):
    press(button(main_window, "未结帐统计"))
    unsettled = working_window(main_window, "未结帐统计")
    type_date(find(unsettled, "起始日期", pyatspi.ROLE_SPIN_BUTTON), TYPED_DATE)
    set_text(unsettled, "单位名称", PARTNER)
    grid = find(unsettled, "未结帐统计", pyatspi.ROLE_TABLE)
    wait_for("the shipment in 未结帐统计", lambda: find_row(grid, "单号", number) is not None or None, 15)
    check(table_rows(grid) == 1, "未结帐统计 filtered to the partner lists its one shipment (%d)" % table_rows(grid))
    esc_closes_only_the_list(main_window, "未结帐统计", "类别")
    export_xlsx(unsettled, number)
    press(button(unsettled, "返回"))

    press(button(main_window, "进出商品统计"))
    goods = working_window(main_window, "进出商品统计")
    type_date(find(goods, "起始日期", pyatspi.ROLE_SPIN_BUTTON), TYPED_DATE)
    set_text(goods, "商品名称", GOODS)
    grid = find(goods, "进出商品统计", pyatspi.ROLE_TABLE)
    row = row_of(grid, "单号", number)
    check(cell(grid, row, "商品名称").name == GOODS, "进出商品统计 lists the goods line")
    esc_closes_only_the_list(main_window, "进出商品统计", "类别")
    press(button(goods, "返回"))

    press(button(main_window, "账龄分析"))
    aging = working_window(main_window, "账龄分析")
    set_text(aging, "单位名称", PARTNER)
    grid = find(aging, "账龄分析", pyatspi.ROLE_TABLE)
    row = row_of(grid, "单位名称", PARTNER)
    check("150.00" in cell(grid, row, "合计").name, "账龄分析 shows the partner's 150.00 (%s)"
          % cell(grid, row, "合计").name)
    combo = wait_for("aging combo", lambda: find(aging, None, pyatspi.ROLE_COMBO_BOX))
    esc_closes_only_the_list(main_window, "账龄分析", combo.name)
    press(button(aging, "返回"))


def export_xlsx(window_, number):
    press(button(window_, "导出"))
    save = window("数据导出为...")
    kind = wait_for("file type box", lambda: find_combo_with(save, "xlsx"))
    # The type from the keyboard: the box after the file name's, its last entry.
    path = os.path.join(day.DATA_DIR, "未结帐统计.xlsx")
    type_file_name(save, path)
    focus(day.file_name_box(save))
    keys("Tab")
    wait_for("focus on the file type", lambda: kind.getState().contains(pyatspi.STATE_FOCUSED) or None, 5)
    keys("End")
    wait_for("xlsx chosen", lambda: "xlsx" in kind.name or None, 5)
    press(day.default_button(save, ("保存(S)", "保存", "Save")))
    answer("导出成功，现在打开它吗？", ("否(N)", "否", "No"))
    ok = zipfile.is_zipfile(path)
    check(ok, "the export is an .xlsx file (a zip)")
    if ok:
        with zipfile.ZipFile(path) as book:
            names = book.namelist()
            check(book.testzip() is None and "xl/worksheets/sheet1.xml" in names, "the workbook has its sheet")
            shared = book.read("xl/sharedStrings.xml").decode() if "xl/sharedStrings.xml" in names else ""
            sheet = book.read("xl/worksheets/sheet1.xml").decode()
            check(number in shared + sheet, "the sheet holds the shipment %s" % number)


def find_combo_with(root, text):
    """The combo box whose list has an entry holding text."""
    return day.first(root, lambda node: node.getRole() == pyatspi.ROLE_COMBO_BOX and node.childCount > 0 and any(
        text in node[0][i].name for i in range(node[0].childCount)))


def verify_file(number):
    db = sqlite3.connect(os.path.join(day.DATA_DIR, "KVL.DTA"))
    partner = db.execute("select id, 单位编号 from 往来单位 where 单位名称=?", (PARTNER,)).fetchall()
    check(len(partner) == 1 and partner[0][1] == PARTNER_CODE, "the partner as stored: %s" % partner)
    limit = db.execute("select * from 信用额度 where dw_id=?", (partner[0][0],)).fetchall() if partner else []
    check(len(limit) == 1 and 1000000 in limit[0], "the credit limit as stored: %s" % limit)
    goods = db.execute("select 商品编号, 计量单位, 参考销价 from 商品资料 where 商品名称=?", (GOODS,)).fetchall()
    check(goods == [(GOODS_CODE, UNIT, 500000)], "the goods item as stored: %s" % goods)
    units = db.execute("select 拼音简码 from 计量单位 where 计量单位=?", (UNIT,)).fetchall()
    check(units == [(UNIT_CODE,)], "the unit as stored: %s" % units)
    shipments = db.execute("select 制单日期, \"应收款金额（出货）\" from sfk where 单号=?", (number,)).fetchall()
    check(shipments == [(STORED_DATE, 1500000)], "the shipment stored once, on the typed date: %s" % shipments)
    db.close()


def main():
    wait_for("the program on the bus", app, 60)
    main_window = wait_for("main window", lambda: find(app(), None, pyatspi.ROLE_FRAME))
    add_partner(main_window)
    add_goods(main_window)
    business, number = shipment_over_credit(main_window)
    statement(business, number)
    press(button(business, "返回"))
    closed("办理业务")
    statistics(main_window, number)

    day.leave(main_window)
    verify_file(number)


if __name__ == "__main__":
    day.run(main)
