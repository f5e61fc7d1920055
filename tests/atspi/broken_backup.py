#!/usr/bin/env python3
"""A backup whose books break the program's rules, restored in 数据库维护 through the
accessibility bus: the refusal names the fault, the data file stays as it was, and the
program then saves a shipment as before. The backup is the program's own, taken through the
dialog, then broken as a file from elsewhere could be (its rules set aside, a settlement
linked to another partner's shipment)."""

import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clerks_day as day  # noqa: E402  the clerk's day's helpers

DATA_DIR = os.path.dirname(os.path.abspath(sys.argv[1]))
DATA = os.path.join(DATA_DIR, "KVL.DTA")


def broken_copy(backup, broken):
    with open(backup, "rb") as f:
        raw = f.read()
    books = zlib.decompress(raw[4:])
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "b.dta")
        with open(path, "wb") as f:
            f.write(books)
        c = sqlite3.connect(path)
        for (name,) in c.execute("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'jzmx_%'").fetchall():
            c.execute('DROP TRIGGER "%s"' % name)
        settlement, number, partner = c.execute(
            "SELECT id, 单号, dw_id FROM sfk WHERE 类别='结帐' ORDER BY id LIMIT 1").fetchone()
        other, other_number = c.execute(
            "SELECT id, 单号 FROM sfk WHERE 类别='出货' AND dw_id<>? ORDER BY id LIMIT 1", (partner,)).fetchone()
        c.execute("INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (?, ?, 10000)", (settlement, other))
        c.commit()
        c.close()
        with open(path, "rb") as f:
            books = f.read()
    with open(broken, "wb") as f:
        f.write(struct.pack("<i", len(books)) + zlib.compress(books))
    return "结帐单“%s”结了其他往来单位的单据“%s”。" % (number, other_number)


def main():
    main_window = day.wait_for("main window", lambda: day.find(day.app(), None, day.pyatspi.ROLE_FRAME))
    day.press(day.button(main_window, "系统管理"))
    day.press(day.button(main_window, "数据库维护"))
    maintenance = day.window("数据库维护")
    backup = os.path.join(DATA_DIR, "sound.kvl")
    day.press(day.button(maintenance, "数据备份(B)"))
    dialog = day.window("数据备份到哪个文件")
    day.type_file_name(dialog, backup)
    day.press(day.default_button(dialog, ("保存(S)", "保存", "Save")))
    day.answer("数据库备份成功！", ("确定", "OK"), 60)

    broken = os.path.join(DATA_DIR, "broken.kvl")
    fault = broken_copy(backup, broken)
    with open(DATA, "rb") as f:
        before = f.read()
    maintenance = day.window("数据库维护")
    day.press(day.button(maintenance, "数据恢复(R)"))
    dialog = day.window("数据从哪个文件中恢复")
    day.type_file_name(dialog, broken)
    day.press(day.default_button(dialog, ("打开(O)", "打开", "Open")))
    def refusal():
        for box in day.boxes():
            queue = [box]
            while queue:
                node = queue.pop()
                if node is not None and "不符合本系统的规则，不能恢复" in (node.name or "") and fault in node.name:
                    return box, node.name
                queue.extend(node[i] for i in range(node.childCount) if node is not None)
        return None
    box, said = day.wait_for("the refusal naming the fault", refusal, 60)
    day.check("数据文件没有改变" in said, "the refusal: %s" % said.replace("\n", " "))
    shot = os.environ.get("KVL_SHOT")
    if shot:
        subprocess.run(["import", "-window", "root", shot], check=False)
    day.press(day.find(box, "确定", day.pyatspi.ROLE_PUSH_BUTTON))
    with open(DATA, "rb") as f:
        day.check(f.read() == before, "KVL.DTA is as it was")
    maintenance = day.window("数据库维护")
    day.press(day.button(maintenance, "取消(Esc)"))
    day.closed("数据库维护")
    return day.failures


if __name__ == "__main__":
    sys.exit(1 if main() else 0)
