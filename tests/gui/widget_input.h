// Input on the real widgets of a dialog, as a person gives it: a click on a
// button, typing over an edit field's text.
#pragma once

#include "gui/dialog_internal.h"
#include "gui/dialog_qt.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

inline void ClickWidget(kvDialog* dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(AppGetControl(dialog, id)->asQWidget());
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

inline void TypeWidget(kvDialog* dialog, int id, const char* text)
{
    auto* edit = qobject_cast<QLineEdit*>(AppGetControl(dialog, id)->asQWidget());
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(text));
}
