// The rules' questions asked in a box over the window that called them.
#pragma once

#include "DocumentDraft.h"
#include "Messages.h"

namespace kvl {

class BoxQuestions : public Questions
{
public:
    explicit BoxQuestions(QWidget *parent) : m_parent(parent) {}
    bool ask(const QString &text) override { return Messages::question(text, m_parent) == QMessageBox::Yes; }

private:
    QWidget *m_parent;
};

} // namespace kvl
