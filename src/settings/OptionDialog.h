#pragma once

#include "core/OptionSettings.h"

#include <QCoreApplication>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace vorn {

struct ProgramContext;
class SettingsFiles;

// One control of the page the option dialog shows.
struct OptionPageControl {
    enum Kind { Label, Combo, Text, Check };
    Kind kind = Label;
    int index = 0; // Label1(0..5), Combo1(0..2), Text1(0), Check1(0..1)
    QRect geometry;
    QString text; // a label's or check box's caption, the text box's text
    QStringList entries; // a list's entries
    int selected = -1; // a list's chosen entry (-1: none), the check box's state (0 or 1)
    bool rightAligned = false;
};

// The option dialog ("オプション"): three pages of options chosen in a tree, edited in
// a working copy. "決定" applies the copy, adjusts the slots' next numbers and saves the
// option file; "キャンセル" and the close box discard it. The program's widget shows
// the controls of the page and writes what the user does back into them.
class OptionDialog {
    Q_DECLARE_TR_FUNCTIONS(vorn::OptionDialog)

public:
    OptionDialog(ProgramContext& context, SettingsFiles& settings);

    // Fills the working copy from the options and shows the page "update".
    void Form_Load();

    void TreeView1_NodeClick(const QString& key);

    // 0 "決定", 1 "キャンセル". Returns whether the dialog closes: a connect text that
    // no file name could hold (a '/', a NUL) or that the option file cannot store (a
    // double quotation mark) is refused with a message and the dialog stays open.
    bool Command1_Click(int index);

    void ShowOptionPage(const QString& key);
    void ReadPageControls();

    // The shown page's controls, and the control of a kind and index on it.
    QList<OptionPageControl> Controls;
    OptionPageControl* Control(OptionPageControl::Kind kind, int index);

    QString ShownPage;
    QString Heading;
    OptionSettings EditedOptions;

    // The three tree entries, as (key, caption).
    static QList<QPair<QString, QString>> PageTree();

private:
    void Add(OptionPageControl::Kind kind, int index, QRect geometry, const QString& text,
        const QStringList& entries = {}, int selected = -1, bool rightAligned = false);
    int Chosen(OptionPageControl::Kind kind, int index, int current);
    void Apply();

    ProgramContext& context_;
    SettingsFiles& settings_;
    int labelOneWidth_ = 121; // the second label keeps its width from one page to the next
};

} // namespace vorn
