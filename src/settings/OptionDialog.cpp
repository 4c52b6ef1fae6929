#include "OptionDialog.h"

#include "SettingsFiles.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"

namespace vorn {

namespace {

int InList(int value, const QStringList& entries)
{
    // A stored value outside the list shows no entry; it is kept unless one is picked.
    return value >= 0 && value < entries.size() ? value : -1;
}

} // namespace

OptionDialog::OptionDialog(ProgramContext& context, SettingsFiles& settings)
    : context_(context)
    , settings_(settings)
{
}

QList<QPair<QString, QString>> OptionDialog::PageTree()
{
    //: An entry of the option dialog's page list: the options of moving and copying
    //: pictures into the slots' folders.
    return { { QStringLiteral("update"), tr("転送処理") },
        //: An entry of the option dialog's page list: the options of deleting pictures.
        { QStringLiteral("delete"), tr("削除処理") },
        //: An entry of the option dialog's page list: the options of keys and display.
        { QStringLiteral("interface"), tr("操作") } };
}

void OptionDialog::Form_Load()
{
    EditedOptions = context_.Options;
    // ShowOptionPage returns at once for the page already shown, so without this a second opening
    // would keep the records of the earlier one.
    ShownPage.clear();
    ShowOptionPage(QStringLiteral("update"));
}

void OptionDialog::Add(OptionPageControl::Kind kind, int index, QRect geometry, const QString& text,
    const QStringList& entries, int selected, bool rightAligned)
{
    Controls.append({ kind, index, geometry, text, entries, selected, rightAligned });
}

// The pointer leads into Controls and is good until that list is next cleared or added to. The
// result is null when the shown page has no such control.
OptionPageControl* OptionDialog::Control(OptionPageControl::Kind kind, int index)
{
    for (OptionPageControl& control : Controls) {
        if (control.kind == kind && control.index == index)
            return &control;
    }
    return nullptr;
}

void OptionDialog::ShowOptionPage(const QString& key)
{
    if (key == ShownPage)
        return;
    using K = OptionPageControl::Kind;
    const OptionSettings& o = EditedOptions;
    if (key == u"update") {
        ShownPage = key;
        Controls.clear();
        //: The heading of the option page for moving and copying pictures.
        Heading = tr("転送処理設定");
        //: An entry of the list of what to do when the target folder already holds a
        //: file of the same name: ask each time.
        const QStringList modes { tr("上書きの問い合わせダイアログを表示"),
            //: An entry of the list for a file of the same name in the target folder.
            tr("強制的に上書き"),
            //: An entry of the list for a file of the same name in the target folder:
            //: keep both, the new one with a number added to the end of its name.
            tr("末尾に連番を付けて保存") };
        const QStringList digits { "1", "2", "3", "4", "5", "6" };
        const QStringList starts { "0", "1", "2" };
        labelOneWidth_ = 200;
        Add(K::Label, 0, { 168, 40, 121, 17 },
            //: A label over the list of what to do with a file of the same name.
            tr("同名ファイルの処理"));
        Add(K::Combo, 0, { 168, 58, 225, 20 }, {}, modes, InList(o.owMode, modes));
        Add(K::Label, 1, { 168, 98, labelOneWidth_, 17 },
            //: A label over the options that number the files sent to a slot, for every
            //: slot, including the slots that number their files themselves.
            tr("連番転送設定(個別連番転送を含む)"));
        Add(K::Label, 2, { 178, 123, 80, 17 },
            //: A label before a text box: the text put between a name and its number.
            tr("接続文字："), {}, -1, true);
        Add(K::Text, 0, { 260, 120, 40, 18 }, o.owConnectText);
        Add(K::Label, 3, { 178, 148, 80, 17 },
            //: A label before a list: how many digits a number is padded to with zeros.
            tr("0の桁数："), {}, -1, true);
        Add(K::Combo, 1, { 260, 145, 40, 20 }, {}, digits, InList(o.owSequenceNum, digits));
        Add(K::Label, 4, { 178, 173, 80, 17 },
            //: A label before a list: the number a numbering starts from.
            tr("連番開始番号："), {}, -1, true);
        Add(K::Combo, 2, { 260, 170, 40, 20 }, {}, starts, InList(o.owSeqStart, starts));
        Add(K::Check, 0, { 178, 198, 300, 17 },
            //: A check box: a slot that numbers its files itself remembers its last number
            //: from one session to the next.
            tr("個別連番転送の最後の番号を記憶"), {}, o.owMemIndSeqNum == 1 ? 1 : 0);
    } else if (key == u"delete") {
        ShownPage = key;
        Controls.clear();
        //: The heading of the option page for deleting pictures.
        Heading = tr("削除処理設定");
        //: An entry of the list of what deleting a picture does.
        const QStringList trash { tr("ごみ箱へ移動"),
            //: An entry of the list of what deleting a picture does: delete it for good.
            tr("直接削除") };
        //: An entry of the list "ask before deleting": no.
        const QStringList caution { tr("なし"),
            //: An entry of the list "ask before deleting": yes.
            tr("あり") };
        Add(K::Label, 0, { 168, 40, 121, 17 },
            //: A label over the list of what deleting a picture does.
            tr("削除時の動作"));
        Add(K::Combo, 0, { 168, 58, 225, 20 }, {}, trash, InList(o.DelTrash, trash));
        Add(K::Label, 1, { 168, 90, labelOneWidth_, 17 },
            //: A label over the list: whether to ask before a picture is deleted.
            tr("削除警告"));
        Add(K::Combo, 1, { 168, 108, 225, 20 }, {}, caution, InList(o.DelCaution, caution));
    } else if (key == u"interface") {
        ShownPage = key;
        Controls.clear();
        //: The heading of the option page for keys and display.
        Heading = tr("操作設定");
        //: An entry of the list of what the arrow keys do: they pan a picture larger
        //: than the view.
        const QStringList cursor { tr("画像のスライド"),
            //: An entry of the list of what the arrow keys do.
            tr("↑↓：ページ移動、←→：画像選択") };
        Add(K::Label, 0, { 168, 40, 121, 17 },
            //: A label over the list of what the arrow keys do.
            tr("カーソルキーの設定"));
        Add(K::Combo, 0, { 168, 58, 225, 20 }, {}, cursor, InList(o.CursorKeyMode, cursor));
        Add(K::Check, 0, { 168, 98, 240, 17 },
            //: A check box: turn each picture as its Exif orientation says.
            tr("画像の向き情報(Exif)に従って表示する"), {}, o.ExifOrientation == 1 ? 1 : 0);
        // Each language by its own name, in every language, so that a user who cannot
        // read the one on show still finds theirs.
        //: An entry of the list of interface languages: the language the desktop asks
        //: for.
        const QStringList languages { tr("自動"), QStringLiteral("日本語"),
            QStringLiteral("English") };
        Add(K::Label, 1, { 168, 130, labelOneWidth_, 17 },
            //: A label over the list of interface languages.
            tr("表示言語"));
        Add(K::Combo, 1, { 168, 148, 225, 20 }, {}, languages,
            InList(o.InterfaceLanguage, languages));
        Add(K::Label, 2, { 168, 172, 240, 17 },
            //: Under the list of interface languages: a new language shows from the next
            //: start of the program on.
            tr("次回の起動から有効になります"));
        Add(K::Check, 1, { 168, 196, 300, 17 },
            //: A check box: a camera's RAW file, its JPEG and the sidecar files of editors
            //: that share their name are one picture, moved, copied and deleted together.
            tr("同じ名前のRAW・JPEG・サイドカーをまとめて扱う"), {}, o.GroupShotFiles == 1 ? 1 : 0);
        Add(K::Check, 2, { 168, 218, 300, 17 },
            //: A check box: a zoom (Ctrl and the mouse wheel, Z, X) stays on when the user
            //: steps to another picture, instead of going back to fit or actual size.
            tr("画像を切り替えても拡大率を保つ"), {}, o.KeepZoom == 1 ? 1 : 0);
    }
}

// With three entries, a stored mode of 7 is shown as -1, and this returns 7 again, so visiting a
// page does not alter a value the list cannot show. A control that is not on the page also leaves
// the value alone.
int OptionDialog::Chosen(OptionPageControl::Kind kind, int index, int current)
{
    const OptionPageControl* control = Control(kind, index);
    return control != nullptr && control->selected >= 0 ? control->selected : current;
}

void OptionDialog::ReadPageControls()
{
    using K = OptionPageControl::Kind;
    OptionSettings& o = EditedOptions;
    if (ShownPage == u"update") {
        o.owMode = Chosen(K::Combo, 0, o.owMode);
        if (const OptionPageControl* text = Control(K::Text, 0))
            o.owConnectText = text->text;
        o.owSequenceNum = Chosen(K::Combo, 1, o.owSequenceNum);
        o.owSeqStart = Chosen(K::Combo, 2, o.owSeqStart);
        if (const OptionPageControl* check = Control(K::Check, 0))
            o.owMemIndSeqNum = check->selected == 1 ? 1 : 0;
    } else if (ShownPage == u"delete") {
        o.DelTrash = Chosen(K::Combo, 0, o.DelTrash);
        o.DelCaution = Chosen(K::Combo, 1, o.DelCaution);
    } else if (ShownPage == u"interface") {
        o.CursorKeyMode = Chosen(K::Combo, 0, o.CursorKeyMode);
        if (const OptionPageControl* check = Control(K::Check, 0))
            o.ExifOrientation = check->selected == 1 ? 1 : 0;
        o.InterfaceLanguage = Chosen(K::Combo, 1, o.InterfaceLanguage);
        if (const OptionPageControl* check = Control(K::Check, 1))
            o.GroupShotFiles = check->selected == 1 ? 1 : 0;
        if (const OptionPageControl* check = Control(K::Check, 2))
            o.KeepZoom = check->selected == 1 ? 1 : 0;
    }
}

void OptionDialog::TreeView1_NodeClick(const QString& key)
{
    // The reading has to come first, because showing another page clears the records that hold the
    // edits.
    ReadPageControls();
    ShowOptionPage(key);
}

bool OptionDialog::Command1_Click(int index)
{
    if (index != 0)
        return true;
    ReadPageControls();
    const QString& connect = EditedOptions.owConnectText;
    if (connect.contains(u'/') || connect.contains(QChar(0)) || connect.contains(u'"')) {
        //: A message: the separator holds a character no file name can hold.
        context_.Prompts.ShowMessage(
            tr("接続文字に「/」や「\"」などファイル名に使えない文字は指定できません"));
        return false;
    }
    Apply();
    return true;
}

void OptionDialog::Apply()
{
    // The working copy holds the mode from when the dialog was loaded; taking the current one
    // keeps a change made since then.
    const bool fullMode = context_.Options.CurrentFullMode; // not an option of this dialog
    context_.Options = EditedOptions;
    context_.Options.CurrentFullMode = fullMode;

    // With a start of 1, a slot that has EnableNum 0 and NextNum 0 or 2 goes to 1, while one that
    // has counted on to 3 stays at 3.
    const int start = context_.Options.owSeqStart;
    for (int page = 0; page < PageEntries; ++page) {
        for (DestinationSlot& slot : context_.Slots.Page(page)) {
            // A slot that does not number its files itself and still holds a start
            // value follows the new start value.
            if (slot.EnableNum == 0 && slot.NextNum <= 2 && slot.NextNum != start)
                slot.NextNum = start;
            // This follows the start value and overrides it: with the memory option off, every
            // slot visited ends at 0, whatever its EnableNum.
            if (context_.Options.owMemIndSeqNum != 1)
                slot.NextNum = 0;
        }
    }
    // SaveSettingsFile tells the user about a failed save itself, and the dialog closes either way
    // with the new options in force.
    settings_.SaveSettingsFile(OptionFile);
}

} // namespace vorn
