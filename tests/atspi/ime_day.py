#!/usr/bin/env python3
# Chinese typed through a real pinyin input method (fcitx5, started by scripts/ime-test.sh)
# into every kind of box the clerk types names into: a master-data dialog's box, a list's
# filter line, a picker's grid (its typing search), the goods cell of a shipment line (a
# lookup cell), a line's remark cell, the document's 备注 box and a statistics filter box.
# Letters and Space go to the program as key presses; the input method composes and commits.
# Each composition and its result is photographed when a folder for the pictures is given
# (second argument); what was stored is read back from the data file.
import os
import sqlite3
import subprocess
import sys
import time

import pyatspi

import clerks_day as day
from clerks_day import app, button, cell, check, closed, find, new_document, press, set_cell, text_of, toggle, \
    wait_for, window
from keyboard_day import add_in, box_of, code_from_name, focus, keys, row_of, save_and_end_series, working_window

SHOTS = sys.argv[2] if len(sys.argv) > 2 else None
shot_number = [0]

# Pinyin with the first candidate each gives on a fresh input method, and that word.
BEIJING = ("beijing", "北京")
GONGSI = ("gongsi", "公司")
NINGBO = ("ningbo", "宁波")
SULIAO = ("suliao", "塑料")
KUAIDI = ("kuaidi", "快递")
SHANGHAI = ("shanghai", "上海")
PARTNER = BEIJING[1] + GONGSI[1]


def shot(what):
    if SHOTS:
        shot_number[0] += 1
        path = os.path.join(SHOTS, "%02d-%s.png" % (shot_number[0], what))
        subprocess.run(["import", "-window", "root", path], check=False)
        print("picture", path, flush=True)


def settle():
    """The input method makes its context for a window when the window first takes the focus,
    over the bus; keys typed before that pass it by, as they would for a clerk who types
    faster than a window can open. A clerk waits for the window, and so does this."""
    time.sleep(1.5)


def compose(word, what):
    """Types the pinyin key by key, photographs the composition, commits the first candidate."""
    subprocess.run(["xdotool", "type", "--delay", "120", word[0]], check=True)
    time.sleep(0.8)
    shot(what + "-composing")
    keys("space")
    time.sleep(0.5)
    shot(what + "-committed")


def master_data(main_window):
    press(button(main_window, "基础资料"))
    partners, edit = add_in(main_window, "往来单位")
    name = box_of(edit, "单位名称")
    focus(name)
    settle()
    compose(BEIJING, "partner-name")
    compose(GONGSI, "partner-name")
    check(text_of(name) == PARTNER, "the dialog's name box took %s (%s)" % (PARTNER, text_of(name)))
    code_from_name(edit, "单位名称", "单位编号", "BJGS")
    save_and_end_series(edit, "单位名称")

    # The filter line, on the names.
    column = box_of(partners, "过滤条件")
    focus(column)
    keys("Down")
    check(text_of(column) == "按单位名称过滤", "the filter column is the name (%s)" % text_of(column))
    line = box_of(partners, "过滤内容")
    focus(line)
    compose(GONGSI, "list-filter")
    check(text_of(line) == GONGSI[1], "the filter line took %s (%s)" % (GONGSI[1], text_of(line)))
    grid = find(partners, "往来单位", pyatspi.ROLE_TABLE)
    names = [cell(grid, r, "单位名称").name for r in range(grid.queryTable().nRows)]
    check(names and all(GONGSI[1] in n for n in names), "the list holds the names with %s: %s" % (GONGSI[1], names))
    press(button(partners, "返回"))


def shipment(main_window):
    business, picker = day.open_partner_picker(main_window)
    grid = wait_for("partner list", lambda: find(picker, "往来单位", pyatspi.ROLE_TABLE))
    # The picker's typing search, in the name column.
    toggle(cell(grid, 0, "单位名称"))
    settle()
    compose(NINGBO, "picker-search")
    wanted = [cell(grid, r, "单位名称").name for r in range(grid.queryTable().nRows)]
    wanted = next(n for n in wanted if n.startswith(NINGBO[1]))
    press(button(picker, "选定"))
    closed("选择往来单位")
    taken = wait_for("partner", lambda: text_of(find(business, "往来单位", pyatspi.ROLE_TEXT)) or None)
    check(taken == wanted, "the picker's search typed as %s found %s (%s)" % (NINGBO[1], wanted, taken))

    editor = new_document(business, "出货（应收款）")
    number = text_of(box_of(editor, "单号"))
    lines = wait_for("goods lines", lambda: find(editor, "商品明细", pyatspi.ROLE_TABLE))
    toggle(cell(lines, 0, "商品名称"))
    settle()
    compose(SULIAO, "goods-cell")
    keys("Return")
    goods = window("选择商品资料")
    keys("Return")
    closed("选择商品资料")
    name = wait_for("goods taken", lambda: cell(lines, 0, "商品名称").name or None, 10)
    check(name.startswith(SULIAO[1]), "the goods cell typed as %s took %s" % (SULIAO[1], name))
    set_cell(lines, 0, "数量", "2")
    set_cell(lines, 0, "单价", "3")
    toggle(cell(lines, 0, "备注"))
    compose(KUAIDI, "remark-cell")
    keys("Tab")
    remark = wait_for("line remark", lambda: cell(lines, 0, "备注").name or None, 5)
    check(remark == KUAIDI[1], "the remark cell took %s (%s)" % (KUAIDI[1], remark))
    memo = box_of(editor, "备注")
    focus(memo)
    compose(SHANGHAI, "document-remark")
    check(text_of(memo) == SHANGHAI[1], "the 备注 box took %s (%s)" % (SHANGHAI[1], text_of(memo)))
    title = editor.name
    press(button(editor, "保存(Save)"))
    closed(title)
    press(button(business, "返回"))
    closed("办理业务")
    return wanted, name, number


def statistics(main_window, partner, number):
    press(button(main_window, "未结帐统计"))
    unsettled = working_window(main_window, "未结帐统计")
    box = box_of(unsettled, "单位名称")
    focus(box)
    compose(NINGBO, "statistics-filter")
    check(text_of(box) == NINGBO[1], "the statistics filter took %s (%s)" % (NINGBO[1], text_of(box)))
    grid = find(unsettled, "未结帐统计", pyatspi.ROLE_TABLE)
    row = row_of(grid, "单号", number)
    check(cell(grid, row, "单位名称").name == partner, "未结帐统计 lists the shipment of %s" % partner)
    press(button(unsettled, "返回"))


def verify_file(partner, goods, number):
    db = sqlite3.connect(os.path.join(day.DATA_DIR, "KVL.DTA"))
    stored = db.execute("select 单位编号 from 往来单位 where 单位名称=?", (PARTNER,)).fetchall()
    check(stored == [("BJGS",)], "the partner typed in pinyin as stored: %s" % stored)
    document = db.execute("select sfk.备注, 往来单位.单位名称 from sfk join 往来单位 on 往来单位.id=sfk.dw_id "
                          "where 单号=?", (number,)).fetchall()
    check(document == [(SHANGHAI[1], partner)], "the shipment as stored: %s" % document)
    line = db.execute("select 商品资料.商品名称, kcmx.备注 from kcmx join sfk on sfk.id=kcmx.sf_id "
                      "join 商品资料 on 商品资料.id=kcmx.kcsp_id where 单号=?", (number,)).fetchall()
    check(line == [(goods, KUAIDI[1])], "the line as stored: %s" % line)
    db.close()


def main():
    wait_for("the program on the bus", app, 60)
    main_window = wait_for("main window", lambda: find(app(), None, pyatspi.ROLE_FRAME))
    master_data(main_window)
    partner, goods, number = shipment(main_window)
    statistics(main_window, partner, number)
    day.leave(main_window)
    verify_file(partner, goods, number)


if __name__ == "__main__":
    day.run(main, lambda: shot("failure"))
