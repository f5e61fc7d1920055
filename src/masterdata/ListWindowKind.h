// What sets the partner, goods, staff and code-table lists apart, as data: one list window
// class reads its captions, queries, columns, filter choices and pick rules from here.
#pragma once

#include "MasterData.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kvl {

class Dataset;

// One choice of ComboBox1: its item and the column it filters.
struct ListFilterChoice
{
    QString item;   // 按单位编号过滤
    QString column; // 单位编号
};

struct ListWindowKind
{
    QString objectName;        // TFMdm_dw
    MasterTable table = MasterTable::Partners; // what 删除 deletes from
    QString caption;           // the Formname caption, the working window's layout key
    std::function<Dataset *()> dataset;
    QString pickTitle;         // 选择往来单位
    QStringList columns;       // grid columns in order; the footer sits under the first two
    QString nameField;         // named in the delete question
    QList<ListFilterChoice> filters; // ComboBox1's items, in order
    QString firstPickField;    // the caller's text is looked for at the start of this field,
    QString secondPickField;   // then of this one
    // Each is named where a kind is written (designated initialisers), so no two can change places;
    // the three master lists keep the defaults but where they say otherwise.
    bool closeWithoutChoice = true; // a picker closed without a choice closes the dataset
    bool titleAndFilter = true;     // the title strip and the filter line (not the code tables)
    bool footer = true;
    bool widthCountsHidden = false; // the picker's width counts hidden columns too
    // Runs the edit dialog on the dataset's current or a new record.
    std::function<void(QWidget *owner, bool adding, bool editable)> editDialog;

    // The working window's query: every record, paused ones too.
    QString listSql() const { return MasterListSql(table); }
    // The picker's: only records not paused, in code order.
    QString pickSql() const { return MasterPickSql(table); }

    static const ListWindowKind &partners();
    static const ListWindowKind &goods();
    static const ListWindowKind &staff();
    // 商品类别, 商品产地 or 计量单位.
    static ListWindowKind codeTable(const QString &table);
};

} // namespace kvl
