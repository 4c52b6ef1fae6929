<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>vorn::Browser</name>
    <message>
        <source>(画像が大きすぎます)</source>
        <extracomment>Why a picture cannot be shown: it has too many pixels.</extracomment>
        <translation>(The picture is too large)</translation>
    </message>
    <message>
        <source>(対応していない形式です)</source>
        <extracomment>Why a picture cannot be shown: the program does not read its format.</extracomment>
        <translation>(The format is not supported)</translation>
    </message>
    <message>
        <source>(読み込みに時間がかかりすぎました)</source>
        <extracomment>Why a picture cannot be shown: reading it took too long and was given up.</extracomment>
        <translation>(Reading it took too long)</translation>
    </message>
    <message>
        <source>(読み込み中にエラーが発生しました)</source>
        <extracomment>Why a picture cannot be shown: the helper that read it failed on it.</extracomment>
        <translation>(An error occurred while reading it)</translation>
    </message>
    <message>
        <source>(画像を読み込むプログラムを起動できません)</source>
        <extracomment>Why a picture cannot be shown: the helper program that reads pictures does not start.</extracomment>
        <translation>(The program that reads pictures cannot start)</translation>
    </message>
    <message>
        <source>(ファイルが壊れているか、画像ではありません)</source>
        <extracomment>Why a picture cannot be shown: the file is damaged or holds no picture.</extracomment>
        <translation>(The file is damaged or not a picture)</translation>
    </message>
    <message>
        <source>画像を読み込むプログラムをこのシステムでは安全に隔離できないため、画像を表示しません</source>
        <extracomment>Said once in the status line when the helper that reads pictures cannot shut itself off from the rest of the system, so no picture is shown until the program is started again on a system that allows it.</extracomment>
        <translation>Pictures are not shown: the program that reads them cannot be confined safely on this system</translation>
    </message>
    <message>
        <source>画像を読み込むプログラムを実行できないため、画像を表示しません: %1</source>
        <extracomment>Said once in the status line when the helper that reads pictures cannot be run at all; %1 is its path.</extracomment>
        <translation>Pictures are not shown: the program that reads them cannot be run: %1</translation>
    </message>
    <message>
        <source>読み込み中...
%1</source>
        <extracomment>Shown in the view while a picture takes a while to read; %1 is its file name.</extracomment>
        <translation>Loading...
%1</translation>
    </message>
    <message>
        <source>この画像は表示できません
%1
%2</source>
        <extracomment>Shown in the view instead of a picture that cannot be shown; %1 is its file name, %2 why, in parentheses.</extracomment>
        <translation>This picture cannot be shown
%1
%2</translation>
    </message>
</context>
<context>
    <name>vorn::CommandLine</name>
    <message numerus="yes">
        <source>不明なオプションです: %1</source>
        <translation>
            <numerusform>Unknown option: %1</numerusform>
            <numerusform>Unknown options: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>オプション %1 は値をとりません</source>
        <translation>Option %1 takes no value</translation>
    </message>
    <message>
        <source>使い方: vorn [フォルダまたは画像]

フォルダまたは画像を開き、キーひとつで画像を転送先フォルダへ仕分けます。

オプション:
  -h, --help     この説明を表示して終了します
  -v, --version  バージョンを表示して終了します
</source>
        <extracomment>The whole of &quot;vorn --help&quot;. Keep the option names and the two columns; the second column starts at the same place on both option lines.</extracomment>
        <translation>Usage: vorn [folder-or-picture]

Opens a folder or a picture and sorts the pictures into folders, one key each.

Options:
  -h, --help     show this help and exit
  -v, --version  show the version and exit
</translation>
    </message>
</context>
<context>
    <name>vorn::DuplicateNameDialog</name>
    <message>
        <source>サイズ：%1バイト
更新日：%2</source>
        <extracomment>The facts of a file in the same-name dialog: its size in bytes and when it was last modified.</extracomment>
        <translation>Size: %1 bytes
Modified: %2</translation>
    </message>
    <message>
        <source>重複ファイルはありません</source>
        <extracomment>In the same-name dialog&apos;s box for the file already in the folder: the name now typed is free.</extracomment>
        <translation>No file of this name</translation>
    </message>
    <message>
        <source>ファイル名を入力してください</source>
        <translation>Please enter a file name.</translation>
    </message>
    <message>
        <source>このファイル名は使えません</source>
        <translation>This file name cannot be used.</translation>
    </message>
</context>
<context>
    <name>vorn::DuplicateNameDialogWidget</name>
    <message>
        <source>ファイル名の重複</source>
        <extracomment>Title of the dialog asked when a picture&apos;s name is taken in the destination folder.</extracomment>
        <translation>File name already taken</translation>
    </message>
    <message>
        <source>重複しないファイル名を設定してください。</source>
        <translation>Choose a name that is not taken yet.</translation>
    </message>
    <message>
        <source>重複状態のまま決定を押すと上書きします。</source>
        <extracomment>&quot;決定&quot; is the dialog&apos;s OK button: with a name that is still taken, it overwrites the file of that name.</extracomment>
        <translation>OK with a name that is taken overwrites that file.</translation>
    </message>
    <message>
        <source>ファイル名設定(&amp;F)</source>
        <extracomment>Frame around the new name and the numbering box; F is its access key.</extracomment>
        <translation>&amp;File name</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <extracomment>What a screen reader calls the field with the new name, without its extension.</extracomment>
        <translation>File name</translation>
    </message>
    <message>
        <source>連番を付加する(&amp;S)</source>
        <extracomment>Check box: append the next free sequence number to the name.</extracomment>
        <translation>Add a &amp;sequence number</translation>
    </message>
    <message>
        <source>決定(&amp;O)</source>
        <extracomment>Button: store the picture under the name shown.</extracomment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <extracomment>Button: leave the picture where it is.</extracomment>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>転送するファイルの情報</source>
        <extracomment>Frame title: size and date of the picture being moved or copied.</extracomment>
        <translation>Picture to move or copy</translation>
    </message>
    <message>
        <source>重複しているファイルの情報</source>
        <extracomment>Frame title: size and date of the file of that name already in the folder.</extracomment>
        <translation>File already there</translation>
    </message>
</context>
<context>
    <name>vorn::FileWorkPanel</name>
    <message>
        <source>キャンセル</source>
        <extracomment>Button beside the progress of a long copy or move: stops it.</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>転送の進み具合</source>
        <extracomment>What a screen reader calls the progress bar of a long copy or move.</extracomment>
        <translation>Move or copy progress</translation>
    </message>
    <message>
        <source>転送中: %1</source>
        <extracomment>Beside the progress bar: the picture that is being moved or copied.</extracomment>
        <translation>Moving or copying %1</translation>
    </message>
</context>
<context>
    <name>vorn::FolderEditor</name>
    <message>
        <source>フォルダを選択してください</source>
        <extracomment>The title of the folder dialog that picks a slot&apos;s folder.</extracomment>
        <translation>Select a folder</translation>
    </message>
    <message>
        <source>デスクトップ</source>
        <extracomment>The name a slot gets when the user picks the desktop folder as its folder.</extracomment>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>次転送番号には整数を入力してください</source>
        <extracomment>A message: the folder editor&apos;s next number is not a whole number.</extracomment>
        <translation>Enter a whole number as the next number.</translation>
    </message>
    <message>
        <source>名前に「/」を含む名前や「.」「..」は指定できません</source>
        <extracomment>A message: the name a slot&apos;s numbering gives its files would lead out of the folder.</extracomment>
        <translation>The name cannot contain “/” or be “.” or “..”.</translation>
    </message>
</context>
<context>
    <name>vorn::FolderEditorWidget</name>
    <message>
        <source>フォルダ設定</source>
        <extracomment>The title of the folder editor, which registers a slot&apos;s folder.</extracomment>
        <translation>Folder settings</translation>
    </message>
    <message>
        <source>参照(&amp;B)</source>
        <extracomment>The folder editor&apos;s button that picks the folder in a folder dialog.</extracomment>
        <translation>&amp;Browse…</translation>
    </message>
    <message>
        <source>登録フォルダ名(&amp;N)</source>
        <extracomment>The label of the name the slot shows in the folder list.</extracomment>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>フォルダパス(&amp;P)</source>
        <extracomment>The label of the slot&apos;s folder.</extracomment>
        <translation>Folder &amp;path</translation>
    </message>
    <message>
        <source>連番転送設定</source>
        <extracomment>The title of the folder editor&apos;s box of the slot&apos;s own numbering.</extracomment>
        <translation>Numbering</translation>
    </message>
    <message>
        <source>このフォルダ専用の連番転送を使用する(&amp;U)</source>
        <extracomment>A check box: the files sent to this slot are named by its own numbering.</extracomment>
        <translation>&amp;Use this folder&apos;s own numbering</translation>
    </message>
    <message>
        <source>名前(&amp;A)</source>
        <extracomment>The label of the name the slot&apos;s numbering puts before each number.</extracomment>
        <translation>Pre&amp;fix</translation>
    </message>
    <message>
        <source>次転送番号(&amp;X)</source>
        <extracomment>The label of the number the next file sent to the slot gets.</extracomment>
        <translation>Ne&amp;xt number</translation>
    </message>
    <message>
        <source>登録(&amp;R)</source>
        <extracomment>The folder editor&apos;s button that stores the slot and closes the editor.</extracomment>
        <translation>&amp;Register</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <extracomment>The folder editor&apos;s button that closes it and forgets every change.</extracomment>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>登録解除(&amp;D)</source>
        <extracomment>The folder editor&apos;s button that empties the slot.</extracomment>
        <translation>Clear &amp;slot</translation>
    </message>
    <message>
        <source>ファイルマネージャからフォルダ一覧へのドロップでもフォルダ登録が可能です</source>
        <extracomment>A hint at the foot of the folder editor.</extracomment>
        <translation>Dropping a folder from the file manager on the folder list registers it too.</translation>
    </message>
    <message>
        <source>次のファイル名：%1</source>
        <extracomment>In the folder editor: the name the slot&apos;s numbering gives the next file sent to it; %1 is the name, or a dash when there is none.</extracomment>
        <translation>Next file name: %1</translation>
    </message>
</context>
<context>
    <name>vorn::HelpWindow</name>
    <message>
        <source>キーとマウスの操作</source>
        <extracomment>The title of the F1 window that lists every key and mouse action.</extracomment>
        <translation>Keyboard and mouse</translation>
    </message>
    <message>
        <source>フォルダの登録
  フォルダ一覧の行を右クリックするか、ページ → フォルダ設定で番号を選び、
  表示名とフォルダを指定します。ファイルマネージャからフォルダを行へ
  ドロップしても登録できます。
</source>
        <extracomment>How to register a folder, in the F1 window. Menu names as the menus show them.</extracomment>
        <translation>Registering a folder
  Right-click a row of the folder list, or choose its number under
  Page → Folder settings, then give the name to show and the folder.
  Dropping a folder from the file manager on a row registers it too.
</translation>
    </message>
    <message>
        <source>ページの作成
  ページ → 新しいページ（または「新規」ボタン）で現在のページの後ろに
  ページを追加し、ページ → ページ名を変更で名前を付けます。
</source>
        <extracomment>How to make a page, in the F1 window. Menu and button names as the program shows them.</extracomment>
        <translation>Making a page
  Page → New page (or the New button) adds a page after the current one;
  Page → Rename page gives it a name.
</translation>
    </message>
    <message>
        <source>キー</source>
        <extracomment>The keys section&apos;s heading in the F1 window.</extracomment>
        <translation>Keys</translation>
    </message>
    <message>
        <source>  0 〜 9	画像をページのその番号のフォルダへ転送（キーを離したとき）
</source>
        <extracomment>A line of the F1 window: the digit keys, a tab, what they do.</extracomment>
        <translation>  0 to 9	Send the picture to that slot of the page (when the key comes up)
</translation>
    </message>
    <message>
        <source>  Ctrl + 0 〜 9	その番号のフォルダを転送元として開く
</source>
        <extracomment>A line of the F1 window: Ctrl with the digit keys, a tab, what they do.</extracomment>
        <translation>  Ctrl + 0 to 9	Open that slot&apos;s folder as the source folder
</translation>
    </message>
    <message>
        <source>  Shift + 矢印	表示より大きい画像をスクロール
</source>
        <extracomment>A line of the F1 window: Shift with the arrow keys, a tab, what they do.</extracomment>
        <translation>  Shift + arrows	Slide a picture larger than the view
</translation>
    </message>
    <message>
        <source>  Esc	時間のかかる転送をキャンセル / 全画面表示を終わる
</source>
        <extracomment>A line of the F1 window: the Escape key, a tab, what it does.</extracomment>
        <translation>  Esc	Cancel a long transfer / leave full screen
</translation>
    </message>
    <message>
        <source>キー
  Space / Shift+Space, Backspace	次の画像 / 前の画像
  Home / End	最初の画像 / 最後の画像
  → ← / ↓ ↑	次と前の画像 / 次と前のページ（オプションで画像のスクロール）
  Shift + 矢印	表示より大きい画像をスクロール
  テンキーの + −, Shift と + キー, − キー	次のページ / 前のページ
  0 〜 9	画像をページのその番号のフォルダへ転送（キーを離したとき）
  Ctrl + 0 〜 9	その番号のフォルダを転送元として開く
  M / C	移動モード / コピーモード
  L	転送・削除ロックの切り替え
  T	フィルムストリップ（画面下のサムネイルの列）の表示 / 非表示
  Delete	画像を削除（オプションの指定がなければごみ箱へ）
  Ctrl+Z	最後の移動・コピー・削除を元に戻す（繰り返し可）
  Enter	画像をウィンドウに合わせる / 実寸で表示する（拡大中はウィンドウに合わせる）
  Z / X	マウスの位置（画像の外なら中央）を中心に一段階拡大 / 縮小
  Esc	時間のかかる転送をキャンセル / 全画面表示を終わる
  F11	画像だけを全画面に表示する / 元に戻す
  F1	この一覧
</source>
        <extracomment>The keys section of the F1 window. Each line: keys, a tab, what they do. Key names as on an English keyboard; menu names as the menus show them.</extracomment>
        <translation>Keys
  Space / Shift+Space, Backspace	Next picture / previous picture
  Home / End	First picture / last picture
  → ← / ↓ ↑	Next and previous picture / next and previous page (or scroll, as set in the options)
  Shift + arrow keys	Scroll a picture larger than the view
  Keypad + −, Shift and the + key, the − key	Next page / previous page
  0 to 9	Move or copy the picture into that slot&apos;s folder (when the key is released)
  Ctrl + 0 to 9	Open that slot&apos;s folder as the source folder
  M / C	Move mode / copy mode
  L	Lock or unlock moving, copying and deleting
  T	Show or hide the filmstrip (the row of thumbnails below the picture)
  Delete	Delete the picture (to the trash unless the options say otherwise)
  Ctrl+Z	Undo the last move, copy or deletion (repeatedly)
  Enter	Fit the picture to the window / show it at actual size (from a zoom: fit)
  Z / X	Zoom in / out one step around the pointer (around the middle when it is off the picture)
  Esc	Cancel a long move or copy / leave full screen
  F11	The picture alone on the whole screen / back to the window
  F1	This list
</translation>
    </message>
    <message>
        <source>マウス
  画像を左クリック / 右クリック	次の画像 / 前の画像
  画像をドラッグ	実寸表示や拡大中に画像をスクロール
  Ctrl + ホイール	マウスの位置を中心に拡大 / 縮小（ウィンドウに合わせる, 25 〜 800%）
  フィルムストリップのサムネイルを左クリック	その画像を表示
  フォルダ一覧を左クリック	画像をそのフォルダへ転送
  フォルダ一覧を右クリック	フォルダ設定を開く
  フォルダ一覧を中クリック, Ctrl+左クリック	そのフォルダを転送元として開く
  ページ一覧を右クリック	ページ名を変更
  フォルダや画像をドロップ	転送元として開く（フォルダ一覧の行へのドロップは登録）
</source>
        <extracomment>The mouse section of the F1 window. Each line: what the mouse does, a tab, what follows.</extracomment>
        <translation>Mouse
  Left-click / right-click the picture	Next picture / previous picture
  Drag the picture	Scroll the picture at actual size or zoomed
  Ctrl + wheel	Zoom in / out around the pointer (fit, 25 to 800%)
  Left-click a thumbnail in the filmstrip	Show that picture
  Left-click the folder list	Move or copy the picture into that folder
  Right-click the folder list	Open the folder settings of that slot
  Middle-click, Ctrl+left-click the folder list	Open that folder as the source folder
  Right-click the page list	Rename the page
  Drop a folder or picture	Open it as the source folder (on a row of the folder list: register it)
</translation>
    </message>
</context>
<context>
    <name>vorn::ImageFileOperations</name>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>The file was not found.</translation>
    </message>
    <message>
        <source>フォルダが見つかりません。</source>
        <translation>The folder was not found.</translation>
    </message>
    <message>
        <source>同じ名前のファイルが既にあります。</source>
        <translation>A file with the same name already exists.</translation>
    </message>
    <message>
        <source>アクセスが拒否されました。</source>
        <translation>Permission denied.</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません。</source>
        <translation>Not enough free space on the disk.</translation>
    </message>
    <message>
        <source>書き込みできないドライブです。</source>
        <translation>The drive is read-only.</translation>
    </message>
    <message>
        <source>このドライブのファイルはごみ箱に入れられません。</source>
        <translation>Files on this drive cannot be moved to the trash.</translation>
    </message>
    <message>
        <source>上書きする予定だったファイルが別のファイルに変わっています。</source>
        <translation>The file to be overwritten has been replaced by another file.</translation>
    </message>
    <message>
        <source>ごみ箱にファイルが見つかりません。</source>
        <translation>The file was not found in the trash.</translation>
    </message>
    <message>
        <source>ごみ箱のファイルが削除したときのものから変わっています。</source>
        <translation>The file in the trash has changed since it was deleted.</translation>
    </message>
    <message>
        <source>移動中に元のファイルが変更されたため、元のファイルも残しました。</source>
        <translation>The original file changed during the move, so it was kept as well.</translation>
    </message>
    <message>
        <source>キャンセルしました。</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>ディスクへの書き込みを確認できませんでした。
%1
%2</source>
        <extracomment>%1 is the file&apos;s path, %2 the system&apos;s reason: the change is made, but the disk did not confirm it is stored safely.</extracomment>
        <translation>Could not confirm that the change was written to the disk.
%1
%2</translation>
    </message>
    <message>
        <source>指定のメディアへのコピーはできません。</source>
        <translation>Cannot copy to this disc.</translation>
    </message>
    <message>
        <source>ファイルをコピーできませんでした。
%1
%2</source>
        <extracomment>%1 is the file&apos;s path, %2 the reason.</extracomment>
        <translation>Could not copy the file.
%1
%2</translation>
    </message>
    <message>
        <source>指定のメディアからの移動はできません。</source>
        <translation>Cannot move from this disc.</translation>
    </message>
    <message>
        <source>指定のメディアへの移動はできません。</source>
        <translation>Cannot move to this disc.</translation>
    </message>
    <message>
        <source>ファイルを移動できませんでした。
%1
%2</source>
        <extracomment>%1 is the file&apos;s path, %2 the reason.</extracomment>
        <translation>Could not move the file.
%1
%2</translation>
    </message>
    <message>
        <source>指定のメディアのファイルは削除はできません。</source>
        <translation>Cannot delete files on this disc.</translation>
    </message>
    <message>
        <source>ファイルを削除できませんでした。
%1
%2</source>
        <extracomment>%1 is the file&apos;s path, %2 the reason.</extracomment>
        <translation>Could not delete the file.
%1
%2</translation>
    </message>
    <message>
        <source>同じ撮影のファイルはどれも移動していません。</source>
        <extracomment>After a file of a shot (a RAW, its JPEG, their sidecars) could not be moved.</extracomment>
        <translation>None of the shot&apos;s files was moved.</translation>
    </message>
    <message>
        <source>同じ撮影のファイルはどれもコピーしていません。</source>
        <extracomment>After a file of a shot (a RAW, its JPEG, their sidecars) could not be copied.</extracomment>
        <translation>None of the shot&apos;s files was copied.</translation>
    </message>
    <message>
        <source>同じ撮影のファイルはどれも削除していません。</source>
        <extracomment>After a file of a shot (a RAW, its JPEG, their sidecars) could not be deleted.</extracomment>
        <translation>None of the shot&apos;s files was deleted.</translation>
    </message>
    <message>
        <source>次のファイルは削除済みです：
%1</source>
        <extracomment>After a file of a shot could not be deleted for good: %1 lists the files of the shot that were deleted already, one a line.</extracomment>
        <translation>These files of the shot were deleted already:
%1</translation>
    </message>
    <message>
        <source>次のファイルは元に戻せませんでした：
%1</source>
        <extracomment>After a file of a shot could not go: %1 lists the files of the shot that went and could not be brought back, one a line.</extracomment>
        <translation>These files of the shot could not be brought back:
%1</translation>
    </message>
    <message>
        <source>上書きするファイルが読み取り専用です。</source>
        <extracomment>The reason a picture was not sent: the file of its name in the slot&apos;s folder, which the user chose to overwrite, is read-only.</extracomment>
        <translation>The file to be overwritten is read-only.</translation>
    </message>
</context>
<context>
    <name>vorn::ImagePlugins</name>
    <message>
        <source>読み込めません</source>
        <extracomment>Why an image plug-in is left out: it cannot be loaded or declares nothing.</extracomment>
        <translation>cannot be loaded</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A line naming an image plug-in left out; %1 is its file name, %2 why.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>応答がありません</source>
        <extracomment>Why an image plug-in is left out: it did not answer in time.</extracomment>
        <translation>does not answer</translation>
    </message>
    <message>
        <source>異常終了しました</source>
        <extracomment>Why an image plug-in is left out: it crashed when asked.</extracomment>
        <translation>crashed</translation>
    </message>
    <message>
        <source>応答が正しくありません</source>
        <extracomment>Why an image plug-in is left out: its answer makes no sense.</extracomment>
        <translation>gives a wrong answer</translation>
    </message>
    <message>
        <source>他のユーザーが書き換えられます</source>
        <extracomment>Why an image plug-in is left out: another user can change its file.</extracomment>
        <translation>other users can change it</translation>
    </message>
    <message>
        <source>他のユーザーが書き換えられるフォルダ %1 の中にあります</source>
        <extracomment>Why an image plug-in is left out: it lies in (or below) a folder another user can change; %1 is that folder.</extracomment>
        <translation>lies in %1, a folder other users can change</translation>
    </message>
    <message>
        <source>読み込むとスレッドを開始します</source>
        <extracomment>Why an image plug-in is left out: it starts a thread of its own as soon as it is loaded, which the confined helpers that read pictures cannot allow.</extracomment>
        <translation>starts a thread of its own when it is loaded</translation>
    </message>
</context>
<context>
    <name>vorn::ImageTransfer</name>
    <message>
        <source>これ以上は振り分けられません</source>
        <translation>No more sequence numbers are free</translation>
    </message>
    <message>
        <source>指定の画像ファイルが見当たりません</source>
        <translation>The picture file cannot be found</translation>
    </message>
    <message>
        <source>%1 番にはフォルダが登録されていません。

フォルダ設定を開いて登録しますか？</source>
        <extracomment>%1 is the slot&apos;s number, 0 to 9, the digit key pressed.</extracomment>
        <translation>Slot %1 has no folder.

Open the folder settings to add one?</translation>
    </message>
    <message>
        <source>転送先フォルダが見つかりません。

%1
%2

フォルダを作成して転送しますか？</source>
        <extracomment>%1 is the slot as the folder list shows it (&quot;3. Cats&quot;), %2 its folder&apos;s path.</extracomment>
        <translation>The destination folder cannot be found.

%1
%2

Create the folder and send the picture there?</translation>
    </message>
    <message>
        <source>フォルダを作成できませんでした。
%1
%2</source>
        <translation>Could not create the folder.
%1
%2</translation>
    </message>
    <message>
        <source>%1 は既にこのフォルダにあります</source>
        <extracomment>The last action line: the picture was sent to the folder it is in already.</extracomment>
        <translation>%1 is already in this folder</translation>
    </message>
    <message>
        <source>このファイル名では転送できません
%1</source>
        <translation>Cannot move or copy the picture under this name
%1</translation>
    </message>
    <message>
        <source>%1 をコピー → %2</source>
        <extracomment>The last action line: picture %1 was copied to the slot named %2.</extracomment>
        <translation>Copied %1 → %2</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <extracomment>The last action line: picture %1 was moved to the slot named %2.</extracomment>
        <translation>Moved %1 → %2</translation>
    </message>
    <message>
        <source>対応していない上書き対応モードです</source>
        <extracomment>The same-name setting in the options holds a value this version does not know.</extracomment>
        <translation>Unknown same-name setting</translation>
    </message>
</context>
<context>
    <name>vorn::KeyActions</name>
    <message>
        <source>次の画像</source>
        <translation>Next picture</translation>
    </message>
    <message>
        <source>前の画像</source>
        <translation>Previous picture</translation>
    </message>
    <message>
        <source>最初の画像</source>
        <translation>First picture</translation>
    </message>
    <message>
        <source>最後の画像</source>
        <translation>Last picture</translation>
    </message>
    <message>
        <source>次のページ</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>前のページ</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>移動モード</source>
        <translation>Move mode</translation>
    </message>
    <message>
        <source>コピーモード</source>
        <translation>Copy mode</translation>
    </message>
    <message>
        <source>転送・削除ロックの切り替え</source>
        <translation>Transfer lock on or off</translation>
    </message>
    <message>
        <source>画像を削除</source>
        <translation>Delete the picture</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>ウィンドウに合わせる / 実寸で表示</source>
        <translation>Fit to the window / actual size</translation>
    </message>
    <message>
        <source>拡大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>縮小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>画像だけを全画面に表示</source>
        <translation>The picture alone, full screen</translation>
    </message>
    <message>
        <source>フィルムストリップの表示</source>
        <translation>Show the filmstrip</translation>
    </message>
    <message>
        <source>キーとマウスの操作</source>
        <translation>Keyboard and mouse</translation>
    </message>
    <message>
        <source>画像をフォルダ %1 へ転送</source>
        <extracomment>An action a key can be given: sends the picture to slot %1 of the page.</extracomment>
        <translation>Send the picture to slot %1</translation>
    </message>
    <message>
        <source>フォルダ %1 を転送元として開く</source>
        <extracomment>An action a key can be given: opens the folder of slot %1 as the source folder.</extracomment>
        <translation>Open slot %1&apos;s folder as the source</translation>
    </message>
    <message>
        <source>（なし）</source>
        <extracomment>The keys of an action that has none.</extracomment>
        <translation>(none)</translation>
    </message>
</context>
<context>
    <name>vorn::KeyBindingsFile</name>
    <message>
        <source>行が長すぎます</source>
        <extracomment>Why a line of the keys file was not used.</extracomment>
        <translation>the line is too long</translation>
    </message>
    <message>
        <source>&quot;操作&quot;,&quot;キー&quot; の形ではありません</source>
        <extracomment>Why a line of the keys file was not used; keep &quot;Action&quot;,&quot;Key&quot; as it is.</extracomment>
        <translation>not in the form &quot;Action&quot;,&quot;Key&quot;</translation>
    </message>
    <message>
        <source>操作の名前が正しくありません</source>
        <extracomment>Why a line of the keys file was not used.</extracomment>
        <translation>no action of that name</translation>
    </message>
    <message>
        <source>キーは一つだけ指定できます</source>
        <extracomment>Why a line of the keys file was not used: &quot;Ctrl+K, Ctrl+C&quot; names two keys.</extracomment>
        <translation>only one key may be given</translation>
    </message>
    <message>
        <source>キーを読み取れません</source>
        <extracomment>Why a line of the keys file was not used: the text names no key.</extracomment>
        <translation>the key cannot be read</translation>
    </message>
    <message>
        <source>このキーには割り当てられません</source>
        <extracomment>Why a line of the keys file was not used: a modifier alone, or Tab.</extracomment>
        <translation>this key cannot be given to an action</translation>
    </message>
    <message>
        <source>%1 は %2 行目で割り当て済みです</source>
        <extracomment>Why a line of the keys file was not used: %1 is the key, %2 the number of the line that bound it first.</extracomment>
        <translation>%1 is already bound on line %2</translation>
    </message>
    <message>
        <source>読み込めません: %1</source>
        <extracomment>Why the keys file was not used: it could not be opened; %1 is what the system said.</extracomment>
        <translation>cannot be read: %1</translation>
    </message>
    <message>
        <source>ファイルが大きすぎるため、ここから先は読みません</source>
        <extracomment>Why the rest of the keys file was not used.</extracomment>
        <translation>the file is too large; nothing from here on is read</translation>
    </message>
    <message>
        <source>%1 行目: %2</source>
        <extracomment>One unused line of the keys file: %1 its number, %2 why.</extracomment>
        <translation>Line %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>ほか %n 行</source>
        <extracomment>After the unused lines of the keys file that were named: how many more.</extracomment>
        <translation>
            <numerusform>and %n more line</numerusform>
            <numerusform>and %n more lines</numerusform>
        </translation>
    </message>
    <message>
        <source>キーの設定ファイルの次の行は使用しません。ほかのキーは設定どおりです。
%1

%2</source>
        <extracomment>After the start-up: lines of the keys file that were skipped; %1 is the file&apos;s path, %2 the lines, one a line, each with why. The other keys work.</extracomment>
        <translation>These lines of the keys file are not used; the other keys are as it says.
%1

%2</translation>
    </message>
    <message>
        <source>文字として読めないバイトがあります</source>
        <extracomment>Why a line of the keys file was not used: it holds bytes that are no character in code page 932 (or, behind a byte-order mark, in UTF-8).</extracomment>
        <translation>it holds bytes that are no text in the file&apos;s encoding</translation>
    </message>
    <message>
        <source>読み込むとキーなしになります</source>
        <extracomment>Why a key cannot be saved: the keys file would read its line as no key.</extracomment>
        <translation>the file would read it as no key</translation>
    </message>
    <message>
        <source>読み込むと %1 になります</source>
        <extracomment>Why a key cannot be saved: the keys file would read its line as key %1.</extracomment>
        <translation>the file would read it as %1</translation>
    </message>
    <message>
        <source>キーの設定を保存しませんでした。読み込むと同じキーにならない行があります。
%1</source>
        <extracomment>A message: the keys were not saved, as the file would not read them back as they are; %1 is the file&apos;s path.</extracomment>
        <translation>The keys were not saved: the file would read some of them back as other keys.
%1</translation>
    </message>
</context>
<context>
    <name>vorn::KeyCommands</name>
    <message>
        <source>%1を削除しますか？</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>%1 をごみ箱へ</source>
        <extracomment>The last action line: picture %1 went to the trash.</extracomment>
        <translation>Moved %1 to the trash</translation>
    </message>
    <message>
        <source>%1 を削除</source>
        <extracomment>The last action line: picture %1 was deleted for good.</extracomment>
        <translation>Deleted %1</translation>
    </message>
    <message>
        <source>%1を削除しますか？
同じ撮影のファイル（%2）も削除します。</source>
        <extracomment>%1 is the picture&apos;s path, %2 what else its shot holds: &quot;+CR2 +xmp&quot;.</extracomment>
        <translation>Delete %1?
The other files of its shot (%2) are deleted too.</translation>
    </message>
</context>
<context>
    <name>vorn::KeyEditor</name>
    <message>
        <source>%1 は割り当てられません（Tab はフォーカスの移動に使います）</source>
        <extracomment>Under the key editor&apos;s capture field: %1 is a key no action can have (Tab).</extracomment>
        <translation>%1 cannot be given (Tab moves the focus)</translation>
    </message>
    <message>
        <source>%1 はこの操作に割り当て済みです</source>
        <extracomment>Under the key editor&apos;s capture field: the chosen action has the key already.</extracomment>
        <translation>This action has %1 already</translation>
    </message>
    <message>
        <source>%1 は「%2」に割り当てられています。
追加すると、そちらからは外れます。</source>
        <extracomment>Under the key editor&apos;s capture field: %1 is the key pressed, %2 the action that has it; adding the key takes it from that action.</extracomment>
        <translation>%1 belongs to “%2”.
Adding it takes it from there.</translation>
    </message>
    <message>
        <source>%1 は割り当てられません。キーの設定ファイルに保存すると、同じキーとして読み込めません（%2）</source>
        <extracomment>Under the key editor&apos;s capture field: %1 is a key the keys file cannot hold, %2 why: what the file would read instead.</extracomment>
        <translation>%1 cannot be given: the keys file would not read it back as the same key (%2)</translation>
    </message>
</context>
<context>
    <name>vorn::KeyEditorWidget</name>
    <message>
        <source>キーの設定</source>
        <extracomment>The title of the key editor, which sets the keys of every action.</extracomment>
        <translation>Key bindings</translation>
    </message>
    <message>
        <source>操作</source>
        <extracomment>The key editor&apos;s column headings: the actions and their keys.</extracomment>
        <translation>Action</translation>
    </message>
    <message>
        <source>キー</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>操作とキーの一覧</source>
        <extracomment>What a screen reader calls the key editor&apos;s list of actions.</extracomment>
        <translation>Actions and their keys</translation>
    </message>
    <message>
        <source>新しいキー(&amp;N)</source>
        <extracomment>The label of the field that takes the key the user presses next.</extracomment>
        <translation>&amp;New key</translation>
    </message>
    <message>
        <source>割り当てるキーを押してください。Tab で次へ進みます</source>
        <extracomment>What a screen reader says of the capture field: how it is used.</extracomment>
        <translation>Press the key to give. Tab moves on</translation>
    </message>
    <message>
        <source>ここでキーを押す</source>
        <extracomment>The placeholder of the capture field.</extracomment>
        <translation>Press a key here</translation>
    </message>
    <message>
        <source>追加(&amp;A)</source>
        <extracomment>The key editor&apos;s button: gives the key pressed to the chosen action.</extracomment>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>キーを外す(&amp;D)</source>
        <extracomment>The key editor&apos;s button: takes every key from the chosen action.</extracomment>
        <translation>Remove the &amp;keys</translation>
    </message>
    <message>
        <source>すべて既定に戻す(&amp;R)</source>
        <extracomment>The key editor&apos;s button: every action gets its default keys back.</extracomment>
        <translation>&amp;Restore all defaults</translation>
    </message>
    <message>
        <source>決定(&amp;O)</source>
        <extracomment>The key editor&apos;s button: saves the keys and closes.</extracomment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>キャンセル(&amp;C)</source>
        <extracomment>The key editor&apos;s button: closes without saving.</extracomment>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>vorn::Lifecycle</name>
    <message numerus="yes">
        <source>次のプラグインは読み込めなかったため、使用しません。

%1</source>
        <extracomment>After the start-up: the plug-ins that failed, one a line, each with why.</extracomment>
        <translation>
            <numerusform>The following plug-in could not be loaded and will not be used.

%1</numerusform>
            <numerusform>The following plug-ins could not be loaded and will not be used.

%1</numerusform>
        </translation>
    </message>
    <message>
        <source>新規ページ</source>
        <extracomment>The name of the first page on a first start; the user can rename it.</extracomment>
        <translation>New page</translation>
    </message>
    <message>
        <source>指定のパスが見つかりません</source>
        <extracomment>A folder or picture given on the command line, or handed over by a second start, does not exist.</extracomment>
        <translation>The path given cannot be found.</translation>
    </message>
    <message>
        <source>パラメータ判定</source>
        <extracomment>Title of the message that a path given to the program does not exist.</extracomment>
        <translation>Path not found</translation>
    </message>
    <message>
        <source>起動中の Vorn に接続できませんでした</source>
        <extracomment>A second start could neither hand its folder to the running program nor run by itself.</extracomment>
        <translation>Could not connect to the Vorn that is running.</translation>
    </message>
</context>
<context>
    <name>vorn::MainWindow</name>
    <message>
        <source>ページ内フォルダ</source>
        <extracomment>The title over the list of the current page&apos;s ten folders.</extracomment>
        <translation>Folders on this page</translation>
    </message>
    <message>
        <source>機能</source>
        <extracomment>The title over the four buttons (delete, fit, move/copy, lock).</extracomment>
        <translation>Actions</translation>
    </message>
    <message>
        <source>ページ一覧</source>
        <extracomment>The title over the list of pages.</extracomment>
        <translation>Pages</translation>
    </message>
    <message>
        <source>画像削除</source>
        <extracomment>Button: deletes the picture on show (to the trash unless the options say otherwise).</extracomment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>引き伸ばし</source>
        <extracomment>Button: switches between fitting the picture to the window and its actual size.</extracomment>
        <translation>Fit</translation>
    </message>
    <message>
        <source>転送切替</source>
        <extracomment>Button: switches between moving and copying pictures into the folders.</extracomment>
        <translation>Move/copy</translation>
    </message>
    <message>
        <source>転送ロック</source>
        <extracomment>Button: locks the keys that move, copy or delete pictures, and unlocks them.</extracomment>
        <translation>Lock</translation>
    </message>
    <message>
        <source>新規</source>
        <extracomment>Button under the page list: adds a new page.</extracomment>
        <translation>New</translation>
    </message>
    <message>
        <source>削除</source>
        <extracomment>Button under the page list: deletes the current page.</extracomment>
        <translation>Remove</translation>
    </message>
    <message>
        <source>画像</source>
        <extracomment>What a screen reader calls the view that shows the picture.</extracomment>
        <translation>Picture</translation>
    </message>
    <message>
        <source>ページを上へ</source>
        <extracomment>What a screen reader calls the ▲ button: moves the current page up the list.</extracomment>
        <translation>Move page up</translation>
    </message>
    <message>
        <source>ページを下へ</source>
        <extracomment>What a screen reader calls the ▼ button: moves the current page down the list.</extracomment>
        <translation>Move page down</translation>
    </message>
    <message>
        <source>新しいページ</source>
        <extracomment>What a screen reader calls the button that adds a page.</extracomment>
        <translation>New page</translation>
    </message>
    <message>
        <source>ページを削除</source>
        <extracomment>What a screen reader calls the button that deletes the current page.</extracomment>
        <translation>Delete page</translation>
    </message>
    <message>
        <source>Delete キー</source>
        <extracomment>A screen reader&apos;s description of a button: the key that does the same.</extracomment>
        <translation>Delete key</translation>
    </message>
    <message>
        <source>Enter キー</source>
        <extracomment>A screen reader&apos;s description of a button: the key that does the same.</extracomment>
        <translation>Enter key</translation>
    </message>
    <message>
        <source>M キー / C キー</source>
        <extracomment>A screen reader&apos;s description of a button: the keys that do the same.</extracomment>
        <translation>M key / C key</translation>
    </message>
    <message>
        <source>L キー</source>
        <extracomment>A screen reader&apos;s description of a button: the key that does the same.</extracomment>
        <translation>L key</translation>
    </message>
    <message>
        <source>ページ メニュー (Alt+P)</source>
        <extracomment>A screen reader&apos;s description of the page buttons: the menu that does the same, and its access key, which must match the Page menu&apos;s.</extracomment>
        <translation>Page menu (Alt+P)</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <extracomment>Menu bar.</extracomment>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>ファイルを開く(&amp;O)</source>
        <extracomment>File menu: opens one picture, and its folder as the source folder.</extracomment>
        <translation>&amp;Open file…</translation>
    </message>
    <message>
        <source>フォルダを開く(&amp;H)</source>
        <extracomment>File menu: opens a folder of pictures as the source folder.</extracomment>
        <translation>Open &amp;folder…</translation>
    </message>
    <message>
        <source>閉じる(&amp;Q)</source>
        <extracomment>File menu: closes the window and ends the program.</extracomment>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <extracomment>Menu bar.</extracomment>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <extracomment>Edit menu, before anything can be undone; afterwards the entry names what it undoes.</extracomment>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>ページ(&amp;P)</source>
        <extracomment>Menu bar. Its access key is also named in the page buttons&apos; description.</extracomment>
        <translation>&amp;Page</translation>
    </message>
    <message>
        <source>新しいページ(&amp;N)</source>
        <extracomment>Page menu: adds a page after the current one.</extracomment>
        <translation>&amp;New page</translation>
    </message>
    <message>
        <source>ページを削除(&amp;D)</source>
        <extracomment>Page menu: deletes the current page.</extracomment>
        <translation>&amp;Delete page</translation>
    </message>
    <message>
        <source>ページ名を変更(&amp;R)...</source>
        <extracomment>Page menu: opens the dialog that renames the current page.</extracomment>
        <translation>&amp;Rename page…</translation>
    </message>
    <message>
        <source>ページを上へ(&amp;U)</source>
        <extracomment>Page menu: moves the current page one place up the page list.</extracomment>
        <translation>Move page &amp;up</translation>
    </message>
    <message>
        <source>ページを下へ(&amp;W)</source>
        <extracomment>Page menu: moves the current page one place down the page list.</extracomment>
        <translation>Move page do&amp;wn</translation>
    </message>
    <message>
        <source>フォルダ設定(&amp;E)</source>
        <extracomment>Page menu: a submenu of the page&apos;s ten slots; each opens the folder editor for that slot (its name and destination folder).</extracomment>
        <translation>Folder s&amp;ettings</translation>
    </message>
    <message>
        <source>設定(&amp;O)</source>
        <extracomment>Menu bar.</extracomment>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>オプション(&amp;O)</source>
        <extracomment>Settings menu: opens the options dialog.</extracomment>
        <translation>&amp;Options…</translation>
    </message>
    <message>
        <source>キーとマウスの操作(&amp;K)</source>
        <extracomment>Settings menu: opens the window that lists every key and mouse action (F1).</extracomment>
        <translation>&amp;Keyboard and mouse</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;V)</source>
        <extracomment>Settings menu: shows the program&apos;s version and copyright.</extracomment>
        <translation>About &amp;Vorn</translation>
    </message>
    <message>
        <source>Vorn ver1.11
Copyright (C) 2026 The Vorn developers</source>
        <extracomment>The About box: the program&apos;s name and version, and its copyright.</extracomment>
        <translation>Vorn version 1.11
Copyright (C) 2026 The Vorn developers</translation>
    </message>
    <message>
        <source>画像なし</source>
        <extracomment>What a screen reader says of the view when no picture is shown.</extracomment>
        <translation>No picture</translation>
    </message>
    <message>
        <source>未登録</source>
        <extracomment>What a screen reader says after the number of a slot with no folder.</extracomment>
        <translation>empty</translation>
    </message>
    <message>
        <source>キーの設定(&amp;S)...</source>
        <extracomment>Settings menu: opens the key editor, which sets the keys of every action.</extracomment>
        <translation>Key &amp;bindings…</translation>
    </message>
    <message>
        <source>フォルダを開くか、ここにドロップしてください</source>
        <extracomment>Shown in the empty view until a folder is open, when no key opens the list of keys.</extracomment>
        <translation>Open a folder, or drop one here</translation>
    </message>
    <message>
        <source>フォルダを開くか、ここにドロップしてください
%1: キー一覧</source>
        <translation>Open a folder, or drop one here
%1: list of keys</translation>
    </message>
    <message>
        <source>%1 キー</source>
        <extracomment>A screen reader&apos;s description of a button: a key that does the same.</extracomment>
        <translation>%1 key</translation>
    </message>
    <message>
        <source>フィルムストリップ</source>
        <extracomment>What a screen reader calls the row of thumbnails along the bottom of the view.</extracomment>
        <translation>Filmstrip</translation>
    </message>
</context>
<context>
    <name>vorn::OpenCommands</name>
    <message>
        <source>イメージファイル</source>
        <extracomment>The name of the file dialog&apos;s filter of the pictures the program reads.</extracomment>
        <translation>Picture files</translation>
    </message>
    <message>
        <source>フォルダを選択してください</source>
        <extracomment>The title of the folder dialog that opens a folder of pictures.</extracomment>
        <translation>Select a folder</translation>
    </message>
</context>
<context>
    <name>vorn::OptionDialog</name>
    <message>
        <source>転送処理</source>
        <extracomment>An entry of the option dialog&apos;s page list: the options of moving and copying pictures into the slots&apos; folders.</extracomment>
        <translation>Move and copy</translation>
    </message>
    <message>
        <source>削除処理</source>
        <extracomment>An entry of the option dialog&apos;s page list: the options of deleting pictures.</extracomment>
        <translation>Delete</translation>
    </message>
    <message>
        <source>操作</source>
        <extracomment>An entry of the option dialog&apos;s page list: the options of keys and display.</extracomment>
        <translation>Interface</translation>
    </message>
    <message>
        <source>転送処理設定</source>
        <extracomment>The heading of the option page for moving and copying pictures.</extracomment>
        <translation>Move and copy settings</translation>
    </message>
    <message>
        <source>上書きの問い合わせダイアログを表示</source>
        <extracomment>An entry of the list of what to do when the target folder already holds a file of the same name: ask each time.</extracomment>
        <translation>Ask before overwriting</translation>
    </message>
    <message>
        <source>強制的に上書き</source>
        <extracomment>An entry of the list for a file of the same name in the target folder.</extracomment>
        <translation>Always overwrite</translation>
    </message>
    <message>
        <source>末尾に連番を付けて保存</source>
        <extracomment>An entry of the list for a file of the same name in the target folder: keep both, the new one with a number added to the end of its name.</extracomment>
        <translation>Add a number to the new name</translation>
    </message>
    <message>
        <source>同名ファイルの処理</source>
        <extracomment>A label over the list of what to do with a file of the same name.</extracomment>
        <translation>If the name is taken</translation>
    </message>
    <message>
        <source>連番転送設定(個別連番転送を含む)</source>
        <extracomment>A label over the options that number the files sent to a slot, for every slot, including the slots that number their files themselves.</extracomment>
        <translation>Numbering (each slot&apos;s own too)</translation>
    </message>
    <message>
        <source>接続文字：</source>
        <extracomment>A label before a text box: the text put between a name and its number.</extracomment>
        <translation>Separator:</translation>
    </message>
    <message>
        <source>0の桁数：</source>
        <extracomment>A label before a list: how many digits a number is padded to with zeros.</extracomment>
        <translation>Digits:</translation>
    </message>
    <message>
        <source>連番開始番号：</source>
        <extracomment>A label before a list: the number a numbering starts from.</extracomment>
        <translation>Start at:</translation>
    </message>
    <message>
        <source>個別連番転送の最後の番号を記憶</source>
        <extracomment>A check box: a slot that numbers its files itself remembers its last number from one session to the next.</extracomment>
        <translation>Remember each slot&apos;s last number</translation>
    </message>
    <message>
        <source>削除処理設定</source>
        <extracomment>The heading of the option page for deleting pictures.</extracomment>
        <translation>Delete settings</translation>
    </message>
    <message>
        <source>ごみ箱へ移動</source>
        <extracomment>An entry of the list of what deleting a picture does.</extracomment>
        <translation>Move to the trash</translation>
    </message>
    <message>
        <source>直接削除</source>
        <extracomment>An entry of the list of what deleting a picture does: delete it for good.</extracomment>
        <translation>Delete permanently</translation>
    </message>
    <message>
        <source>なし</source>
        <extracomment>An entry of the list &quot;ask before deleting&quot;: no.</extracomment>
        <translation>No</translation>
    </message>
    <message>
        <source>あり</source>
        <extracomment>An entry of the list &quot;ask before deleting&quot;: yes.</extracomment>
        <translation>Yes</translation>
    </message>
    <message>
        <source>削除時の動作</source>
        <extracomment>A label over the list of what deleting a picture does.</extracomment>
        <translation>When deleting</translation>
    </message>
    <message>
        <source>削除警告</source>
        <extracomment>A label over the list: whether to ask before a picture is deleted.</extracomment>
        <translation>Ask before deleting</translation>
    </message>
    <message>
        <source>操作設定</source>
        <extracomment>The heading of the option page for keys and display.</extracomment>
        <translation>Interface settings</translation>
    </message>
    <message>
        <source>画像のスライド</source>
        <extracomment>An entry of the list of what the arrow keys do: they pan a picture larger than the view.</extracomment>
        <translation>Scroll the picture</translation>
    </message>
    <message>
        <source>↑↓：ページ移動、←→：画像選択</source>
        <extracomment>An entry of the list of what the arrow keys do.</extracomment>
        <translation>↑↓: change page, ←→: change picture</translation>
    </message>
    <message>
        <source>カーソルキーの設定</source>
        <extracomment>A label over the list of what the arrow keys do.</extracomment>
        <translation>Arrow keys</translation>
    </message>
    <message>
        <source>画像の向き情報(Exif)に従って表示する</source>
        <extracomment>A check box: turn each picture as its Exif orientation says.</extracomment>
        <translation>Rotate pictures by their Exif orientation</translation>
    </message>
    <message>
        <source>自動</source>
        <extracomment>An entry of the list of interface languages: the language the desktop asks for.</extracomment>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>表示言語</source>
        <extracomment>A label over the list of interface languages.</extracomment>
        <translation>Language</translation>
    </message>
    <message>
        <source>次回の起動から有効になります</source>
        <extracomment>Under the list of interface languages: a new language shows from the next start of the program on.</extracomment>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>接続文字に「/」や「&quot;」などファイル名に使えない文字は指定できません</source>
        <extracomment>A message: the separator holds a character no file name can hold.</extracomment>
        <translation>The separator cannot contain characters a file name cannot hold, such as “/” or “&quot;”.</translation>
    </message>
    <message>
        <source>同じ名前のRAW・JPEG・サイドカーをまとめて扱う</source>
        <extracomment>A check box: a camera&apos;s RAW file, its JPEG and the sidecar files of editors that share their name are one picture, moved, copied and deleted together.</extracomment>
        <translation>Keep a RAW, its JPEG and their sidecars together</translation>
    </message>
    <message>
        <source>画像を切り替えても拡大率を保つ</source>
        <extracomment>A check box: a zoom (Ctrl and the mouse wheel, Z, X) stays on when the user steps to another picture, instead of going back to fit or actual size.</extracomment>
        <translation>Keep the zoom when changing pictures</translation>
    </message>
</context>
<context>
    <name>vorn::OptionDialogWidget</name>
    <message>
        <source>オプション</source>
        <extracomment>The option dialog&apos;s title.</extracomment>
        <translation>Options</translation>
    </message>
    <message>
        <source>設定項目</source>
        <extracomment>The name screen readers give the option dialog&apos;s list of pages.</extracomment>
        <translation>Option categories</translation>
    </message>
    <message>
        <source>決定(&amp;O)</source>
        <extracomment>The option dialog&apos;s button that applies the options and closes it.</extracomment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>キャンセル(&amp;C)</source>
        <extracomment>The option dialog&apos;s button that closes it and forgets every change.</extracomment>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>vorn::PageButtons</name>
    <message>
        <source>ページ「%1」を削除しますか？</source>
        <extracomment>A question before a page that holds registered folders is deleted; %1 is the page&apos;s name.</extracomment>
        <translation>Delete the page “%1”?</translation>
    </message>
</context>
<context>
    <name>vorn::PageEditorWidget</name>
    <message>
        <source>ページ設定</source>
        <extracomment>The title of the page editor, which renames the current page.</extracomment>
        <translation>Page settings</translation>
    </message>
    <message>
        <source>ページ名(&amp;N)</source>
        <extracomment>The page editor&apos;s label of the page&apos;s name.</extracomment>
        <translation>Page &amp;name</translation>
    </message>
    <message>
        <source>登録(&amp;R)</source>
        <extracomment>The page editor&apos;s button that stores the name and closes the editor.</extracomment>
        <translation>&amp;Rename</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <extracomment>The page editor&apos;s button that closes it and keeps the old name.</extracomment>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>vorn::PageFiles</name>
    <message>
        <source>%1グループ</source>
        <extracomment>The name the program gives a page whose name is missing from the page file; %1 is the page&apos;s number, from 1.</extracomment>
        <translation>Page %1</translation>
    </message>
</context>
<context>
    <name>vorn::PageOperations</name>
    <message>
        <source>ページはこれ以上追加できません</source>
        <extracomment>A message: the page list holds as many pages as it can.</extracomment>
        <translation>No more pages can be added.</translation>
    </message>
    <message>
        <source>新しいページ</source>
        <extracomment>The name of a page the user adds; the user renames it later.</extracomment>
        <translation>New page</translation>
    </message>
</context>
<context>
    <name>vorn::SettingsFiles</name>
    <message>
        <source>設定ファイルを保存できませんでした。
%1
%2</source>
        <extracomment>A message: a settings file could not be saved; %1 is its path, %2 what the system said.</extracomment>
        <translation>The settings file could not be saved.
%1
%2</translation>
    </message>
    <message>
        <source>設定ファイルを保存しましたが、ディスクへの書き込みを確認できませんでした。
%1
%2</source>
        <extracomment>A message: a settings file was saved, but the disk did not confirm it has the file; %1 is its path, %2 what the system said.</extracomment>
        <translation>The settings file was saved, but the disk did not confirm the write.
%1
%2</translation>
    </message>
</context>
<context>
    <name>vorn::ShotRecovery</name>
    <message>
        <source>%1（見つかりません）</source>
        <extracomment>After a shot that could not be settled: a file of it that is neither where it was nor where it was to go; %1 is its path.</extracomment>
        <translation>%1 (not found)</translation>
    </message>
    <message>
        <source>前回終了したときに途中だった撮影のファイルを、安全に揃えることができませんでした。それぞれのファイルは今ここにあります：

%1</source>
        <extracomment>At start-up, after the program had ended (been killed, lost power) while it sent the files of a shot, or took one back, and could not make them whole again safely: %1 lists where each file of the shot is now, one a line.</extracomment>
        <translation>When the program last ended, it was in the middle of sending the files of a shot, and they could not be brought back together safely. Each file is now here:

%1</translation>
    </message>
</context>
<context>
    <name>vorn::StatusCaption</name>
    <message>
        <source>NotFound</source>
        <extracomment>Status line, in place of the picture&apos;s size: its file is no longer there.</extracomment>
        <translation>Not found</translation>
    </message>
    <message>
        <source>[移動]</source>
        <extracomment>Status line, first word: a slot&apos;s key moves the picture.</extracomment>
        <translation>[Move]</translation>
    </message>
    <message>
        <source>[コピー]</source>
        <extracomment>Status line, first word: a slot&apos;s key copies the picture.</extracomment>
        <translation>[Copy]</translation>
    </message>
    <message>
        <source>&lt; 転送・削除ロック &gt;</source>
        <extracomment>Status line: the lock is on; no picture can be moved, copied or deleted.</extracomment>
        <translation>&lt; Move, copy and delete locked &gt;</translation>
    </message>
    <message>
        <source>&lt; %1 へコピー済&gt;</source>
        <extracomment>Status line: the picture on show was just copied to the slot named %1.</extracomment>
        <translation>&lt; Copied to %1 &gt;</translation>
    </message>
</context>
<context>
    <name>vorn::StatusLine</name>
    <message>
        <source>状態</source>
        <extracomment>What a screen reader calls the status line at the bottom of the window.</extracomment>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>vorn::UndoCommand</name>
    <message>
        <source>元に戻す(&amp;U)</source>
        <extracomment>Edit menu item (Ctrl+Z) with nothing to undo; U is its access key.</extracomment>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>元に戻す: %1(&amp;U)</source>
        <extracomment>Edit menu item (Ctrl+Z); %1 says what it takes back, as &quot;a.jpg の移動&quot;.</extracomment>
        <translation>&amp;Undo %1</translation>
    </message>
    <message>
        <source>元に戻しました: %1</source>
        <extracomment>The last action line: the operation on picture %1 was taken back.</extracomment>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>元に戻せませんでした。
%1
%2

この操作を元に戻す一覧から外しますか？</source>
        <extracomment>%1 is the file&apos;s path, %2 the reason. OK drops the operation from the undo history.</extracomment>
        <translation>Could not undo.
%1
%2

Remove this operation from the undo history?</translation>
    </message>
    <message>
        <source>元のフォルダが見つかりません。</source>
        <translation>The original folder was not found.</translation>
    </message>
    <message>
        <source>移動したファイルがその後変わっているため、戻しませんでした。</source>
        <translation>The moved file has changed since, so it was not moved back.</translation>
    </message>
    <message>
        <source>コピーしたファイルがその後変わっているため、消しませんでした。</source>
        <translation>The copy has changed since, so it was not removed.</translation>
    </message>
</context>
<context>
    <name>vorn::UndoEntry</name>
    <message>
        <source>%1 の移動</source>
        <extracomment>What the undo item takes back: the move of picture %1 into a slot&apos;s folder.</extracomment>
        <translation>moving %1</translation>
    </message>
    <message>
        <source>%1 のコピー</source>
        <extracomment>What the undo item takes back: the copy of picture %1 into a slot&apos;s folder.</extracomment>
        <translation>copying %1</translation>
    </message>
    <message>
        <source>%1 の削除</source>
        <extracomment>What the undo item takes back: the deletion of picture %1 to the trash.</extracomment>
        <translation>deleting %1</translation>
    </message>
</context>
</TS>
