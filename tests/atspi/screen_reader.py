#!/usr/bin/env python3
# What a screen reader and a dictation tool do with the program, through the accessibility
# bus alone, on a sample file whose login password is "mima": nothing behind the password
# question acts; text set into the boxes of an edit dialog is stored, also after moving on;
# a grid cell chosen through its toggle takes the keyboard focus and its open editor is named
# by the column's title inside the cell; the settlement editor's empty links grid shows its
# column titles in the order shown. Run by scripts/atspi-test.sh after the clerk's day.
import os
import sqlite3
import subprocess
import time

import pyatspi

import clerks_day as day
from clerks_day import app, button, cell, check, find, new_document, press, text_of, toggle, wait_for, window

PASSWORD = "mima"


def top_dialog(title):
    """A window of its own, not a working window of the same name inside the main window."""
    a = app()
    for i in range(a.childCount if a is not None else 0):
        w = a[i]
        if w is not None and w.name == title and w.getRole() == pyatspi.ROLE_DIALOG:
            return w
    return None


def dialog_named(title):
    return wait_for("dialog " + title, lambda: top_dialog(title))


def gone(node_find, what):
    try:
        wait_for(what + " gone", lambda: node_find() is None or None, 15)
    except AssertionError:
        for box in day.boxes():
            print("box on screen:", box.name, [box[i].name for i in range(box.childCount)], flush=True)
        raise


def login_holds(main_window):
    login = dialog_named("系统登录")
    # An item of the open group and the header that would open the partners' group.
    for name in ("办理业务", "基础资料"):
        control = button(main_window, name)
        acts = control.queryAction()
        names = [acts.getName(i) for i in range(acts.nActions)]
        check("Press" not in names, "behind the password question %s offers no press (%s)" % (name, names))
        check(not control.getState().contains(pyatspi.STATE_ENABLED),
              "behind the password question %s is not enabled" % name)
        for i in range(acts.nActions):
            acts.doAction(i)
    time.sleep(2)
    check(find(main_window, "办理业务", None, not_role=pyatspi.ROLE_PUSH_BUTTON) is None,
          "nothing opened behind the password question")
    check(find(main_window, "往来单位") is None, "the partners' group stayed closed")
    box = wait_for("password box", lambda: find(login, None, pyatspi.ROLE_PASSWORD_TEXT))
    box.queryEditableText().setTextContents(PASSWORD)
    press(button(login, "确定(Yes)"))
    gone(lambda: top_dialog("系统登录"), "the password question")
    check(button(main_window, "办理业务").getState().contains(pyatspi.STATE_ENABLED),
          "the password given, the side bar is enabled")


def dictated_text_is_stored(main_window):
    press(button(main_window, "基础资料"))
    press(button(main_window, "往来单位"))
    partners = window("往来单位")
    grid = wait_for("partner list", lambda: find(partners, "往来单位", pyatspi.ROLE_TABLE))
    grid.queryTable().addRowSelection(1)
    code = cell(grid, 1, "单位编号").name
    press(button(partners, "修改"))
    dialog = dialog_named("往来单位")
    name = wait_for("name box", lambda: find(dialog, "单位名称", pyatspi.ROLE_TEXT))
    phone = find(dialog, "联系电话", pyatspi.ROLE_TEXT)
    person = find(dialog, "联系人", pyatspi.ROLE_TEXT)
    name.queryComponent().grabFocus()
    wait_for("name box focused", lambda: name.getState().contains(pyatspi.STATE_FOCUSED) or None, 5)
    name.queryEditableText().setTextContents("口述商行")
    # Set while the user is in another box.
    phone.queryEditableText().setTextContents("0571-88886666")
    # Moving on, as Tab does, keeps what was set.
    person.queryComponent().grabFocus()
    wait_for("next box focused", lambda: person.getState().contains(pyatspi.STATE_FOCUSED) or None, 5)
    check(text_of(name) == "口述商行", "moving on keeps the dictated name (%s)" % text_of(name))
    check(text_of(phone) == "0571-88886666", "the phone set elsewhere stays (%s)" % text_of(phone))
    press(button(dialog, "确定(Yes)"))
    gone(lambda: top_dialog("往来单位"), "the partner dialog")
    row = wait_for("the list shows the name", lambda: day.find_row(grid, "单位名称", "口述商行"), 10)
    check(row is not None, "the list shows the dictated name")
    press(button(partners, "返回"))
    return code


def dictated_text_on_file(code):
    """Read from the data file once the program has let go of it."""
    db = sqlite3.connect(os.path.join(day.DATA_DIR, "KVL.DTA"))
    stored = db.execute("select 单位名称, 联系电话 from 往来单位 where 单位编号=?", (code,)).fetchone()
    db.close()
    check(stored == ("口述商行", "0571-88886666"), "the dictated texts are stored (%s)" % (stored,))


def focus_and_names_in_grids(main_window):
    business, picker = day.open_partner_picker(main_window)
    grid = wait_for("partner list", lambda: find(picker, "往来单位", pyatspi.ROLE_TABLE))
    grid.queryTable().addRowSelection(2)
    press(button(picker, "选定"))
    day.closed("选择往来单位")

    editor = new_document(business, "出货（应收款）")
    lines = wait_for("goods lines", lambda: find(editor, "商品明细", pyatspi.ROLE_TABLE))
    date = find(editor, "日期", pyatspi.ROLE_TEXT)
    date_before = text_of(date)
    quantity = cell(lines, 0, "数量")
    toggle(quantity)
    wait_for("the cell focused", lambda: cell(lines, 0, "数量").getState().contains(pyatspi.STATE_FOCUSED) or None, 5)
    check(not date.getState().contains(pyatspi.STATE_FOCUSED), "the date box lost the focus to the cell")
    subprocess.run(["xdotool", "type", "--delay", "50", "5"], check=False)
    quantity = cell(lines, 0, "数量")
    edit = wait_for("the cell's editor", lambda: quantity.getChildAtIndex(0) if quantity.childCount == 1 else None, 5)
    check(edit.getRole() == pyatspi.ROLE_TEXT and edit.name == "数量",
          "the open editor is a text named 数量 (%s %s)" % (edit.getRoleName(), edit.name))
    check(edit.parent is not None and edit.parent.getIndexInParent() == quantity.getIndexInParent(),
          "the editor's parent is the cell")
    check(text_of(edit) == "5", "the typed digit went into the cell (%s)" % text_of(edit))
    # Shown as yyyy/mm/dd at rest, yyyy-mm-dd while it had the focus.
    check(text_of(date).replace("/", "-") == date_before.replace("/", "-"),
          "the date box kept its date (%s)" % text_of(date))
    subprocess.run(["xdotool", "key", "Escape"], check=False)
    time.sleep(0.5)
    press(button(editor, "取消(Esc)"))
    wait_for("the shipment editor gone", lambda: day.answer_questions() or top_dialog("录入出货（应收款）") is None or None, 15)

    editor = new_document(business, "结帐")
    links = wait_for("links", lambda: find(editor, "结帐明细", pyatspi.ROLE_TABLE))
    t = links.queryTable()
    titles = [t.getColumnDescription(c) for c in range(t.nColumns)]
    check(t.nRows == 0 and len(titles) > 3, "the links grid starts empty with its columns (%s)" % titles)
    headers = [t.getColumnHeader(c) for c in range(t.nColumns)]
    check(all(h is not None for h in headers) and [h.name for h in headers] == titles,
          "the empty links grid gives each column's header (%s)" % [h.name if h else None for h in headers])
    children = [links.getChildAtIndex(i) for i in range(links.childCount)]
    check(all(c is not None for c in children), "the links grid has no empty children")
    check([c.name for c in children[:len(titles)]] == titles,
          "the links grid lists its headers in the order shown (%s)" % [c.name for c in children[:len(titles)]])
    title = editor.name
    press(button(editor, "取消(Esc)"))
    wait_for("the settlement editor gone", lambda: day.answer_questions() or top_dialog(title) is None or None, 15)
    press(button(business, "返回"))


def main():
    wait_for("the program on the bus", app, 60)
    main_window = wait_for("main window", lambda: find(app(), None, pyatspi.ROLE_FRAME))
    login_holds(main_window)
    code = dictated_text_is_stored(main_window)
    focus_and_names_in_grids(main_window)
    day.leave(main_window)
    dictated_text_on_file(code)


if __name__ == "__main__":
    day.run(main)
