#include "HelpWindow.h"

#include "sort/KeyBindings.h"

#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vorn {

HelpWindow::HelpWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Help"));
    //: The title of the F1 window that lists every key and mouse action.
    setWindowTitle(tr("キーとマウスの操作"));
    // A read-only text with a caret, not a label: a screen reader reads it line by line
    // as the arrow keys move through it, where a label would be read as its name alone.
    auto* text = text_ = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("HelpText"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAccessibleName(windowTitle());
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    SetText(HelpText());
}

void HelpWindow::SetText(const QString& shown)
{
    QPlainTextEdit* text = text_;
    if (text->toPlainText() == shown)
        return;
    text->setPlainText(shown);
    // Each line's key and what it does stand in two columns; the tab stop lies past the
    // longest key, so every description starts at the same place.
    const QFontMetricsF metrics(text->font());
    qreal keyColumn = 0;
    qreal whatColumn = 0;
    for (const QString& line : shown.split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0) {
            keyColumn = std::max(keyColumn, metrics.horizontalAdvance(line.left(tab)));
            whatColumn = std::max(whatColumn, metrics.horizontalAdvance(line.mid(tab + 1)));
        } else {
            whatColumn = std::max(whatColumn, metrics.horizontalAdvance(line) - keyColumn);
        }
    }
    const qreal tabStop = keyColumn + metrics.horizontalAdvance(QStringLiteral("　"));
    text->setTabStopDistance(tabStop);
    // Wide enough for the longest line, so that none needs scrolling sideways.
    const int lines = int(std::ceil(tabStop + whatColumn + 2 * text->document()->documentMargin()))
        + 2 * text->frameWidth() + text->verticalScrollBar()->sizeHint().width();
    const QMargins around = layout()->contentsMargins();
    resize(std::max(560, lines + around.left() + around.right()), 620);
}

QString HelpWindow::HelpText(const KeyBindings& bindings, int cursorKeyMode)
{
    const QString usual = HelpText();
    if (bindings.IsEmpty())
        return usual;
    // The keys section is the text up to its first empty line.
    const qsizetype keysEnd = usual.indexOf(QStringLiteral("\n\n"));
    return BoundKeysText(bindings, cursorKeyMode) + usual.mid(keysEnd + 1);
}

QString HelpWindow::BoundKeysText(const KeyBindings& bindings, int cursorKeyMode)
{
    auto line = [](const QString& keys, const QString& what) {
        return QStringLiteral("  ") + keys + u'\t' + what + u'\n';
    };
    // Ten slots whose keys are all as they always were keep their one line.
    auto usualSlots = [&](int first) {
        for (int action = first; action < first + 10; ++action) {
            if (bindings.KeysOf(action, cursorKeyMode)
                != KeyActions::DefaultKeys(action, cursorKeyMode))
                return false;
        }
        return true;
    };
    //: The keys section's heading in the F1 window.
    QString text = tr("キー") + u'\n';
    for (int action = 0; action < KeyAction::Count; ++action) {
        if (action == KeyAction::SendToSlot0 && usualSlots(action)) {
            //: A line of the F1 window: the digit keys, a tab, what they do.
            text += tr("  0 〜 9\t画像をページのその番号のフォルダへ転送（キーを離したとき）\n");
            action += 9;
            continue;
        }
        if (action == KeyAction::OpenSlotFolder0 && usualSlots(action)) {
            //: A line of the F1 window: Ctrl with the digit keys, a tab, what they do.
            text += tr("  Ctrl + 0 〜 9\tその番号のフォルダを転送元として開く\n");
            action += 9;
            continue;
        }
        text += line(KeyActions::KeysText(bindings.KeysOf(action, cursorKeyMode)),
            KeyActions::Description(action));
        if (action == KeyAction::PreviousPage)
            //: A line of the F1 window: Shift with the arrow keys, a tab, what they do.
            text += tr("  Shift + 矢印\t表示より大きい画像をスクロール\n");
    }
    //: A line of the F1 window: the Escape key, a tab, what it does.
    text += tr("  Esc\t時間のかかる転送をキャンセル / 全画面表示を終わる\n");
    return text;
}

QString HelpWindow::HelpText()
{
    // One text a section: each action on a line of its own, its key or mouse action, a
    // tab, and what it does; keys and menus named as the program shows them.
    //: The keys section of the F1 window. Each line: keys, a tab, what they do. Key
    //: names as on an English keyboard; menu names as the menus show them.
    const QString keys = tr(
        "キー\n"
        "  Space / Shift+Space, Backspace\t次の画像 / 前の画像\n"
        "  Home / End\t最初の画像 / 最後の画像\n"
        "  → ← / ↓ ↑\t次と前の画像 / 次と前のページ（オプションで画像のスクロール）\n"
        "  Shift + 矢印\t表示より大きい画像をスクロール\n"
        "  テンキーの + −, Shift と + キー, − キー\t次のページ / 前のページ\n"
        "  0 〜 9\t画像をページのその番号のフォルダへ転送（キーを離したとき）\n"
        "  Ctrl + 0 〜 9\tその番号のフォルダを転送元として開く\n"
        "  M / C\t移動モード / コピーモード\n"
        "  L\t転送・削除ロックの切り替え\n"
        "  T\tフィルムストリップ（画面下のサムネイルの列）の表示 / 非表示\n"
        "  Delete\t画像を削除（オプションの指定がなければごみ箱へ）\n"
        "  Ctrl+Z\t最後の移動・コピー・削除を元に戻す（繰り返し可）\n"
        "  Enter\t画像をウィンドウに合わせる / 実寸で表示する（拡大中はウィンドウに合わせる）\n"
        "  Z / X\tマウスの位置（画像の外なら中央）を中心に一段階拡大 / 縮小\n"
        "  Esc\t時間のかかる転送をキャンセル / 全画面表示を終わる\n"
        "  F11\t画像だけを全画面に表示する / 元に戻す\n"
        "  F1\tこの一覧\n");
    //: The mouse section of the F1 window. Each line: what the mouse does, a tab, what
    //: follows.
    const QString mouse = tr(
        "マウス\n"
        "  画像を左クリック / 右クリック\t次の画像 / 前の画像\n"
        "  画像をドラッグ\t実寸表示や拡大中に画像をスクロール\n"
        "  Ctrl + ホイール\tマウスの位置を中心に拡大 / 縮小（ウィンドウに合わせる, 25 〜 800%）\n"
        "  フィルムストリップのサムネイルを左クリック\tその画像を表示\n"
        "  フォルダ一覧を左クリック\t画像をそのフォルダへ転送\n"
        "  フォルダ一覧を右クリック\tフォルダ設定を開く\n"
        "  フォルダ一覧を中クリック, Ctrl+左クリック\tそのフォルダを転送元として開く\n"
        "  ページ一覧を右クリック\tページ名を変更\n"
        "  フォルダや画像をドロップ\t転送元として開く（フォルダ一覧の行へのドロップは登録）\n");
    //: How to register a folder, in the F1 window. Menu names as the menus show them.
    const QString registering
        = tr("フォルダの登録\n"
             "  フォルダ一覧の行を右クリックするか、ページ → フォルダ設定で番号を選び、\n"
             "  表示名とフォルダを指定します。ファイルマネージャからフォルダを行へ\n"
             "  ドロップしても登録できます。\n");
    //: How to make a page, in the F1 window. Menu and button names as the program shows
    //: them.
    const QString paging
        = tr("ページの作成\n"
             "  ページ → 新しいページ（または「新規」ボタン）で現在のページの後ろに\n"
             "  ページを追加し、ページ → ページ名を変更で名前を付けます。\n");
    return keys + u'\n' + mouse + u'\n' + registering + u'\n' + paging;
}

} // namespace vorn
