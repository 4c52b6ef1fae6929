#include "SettingsFiles.h"

#include "WindowPlacement.h"
#include "core/OptionSettings.h"
#include "core/SlotTable.h"
#include "core/UserPrompts.h"
#include "platform/Paths.h"
#include "platform/TextLineFile.h"

#include <QCoreApplication>

#include <limits>

namespace vorn {

namespace {

QString OptionFileName()
{
    return QStringLiteral("設定_オプション.ini");
}

constexpr int kInt16Min = std::numeric_limits<qint16>::min();
constexpr int kInt16Max = std::numeric_limits<qint16>::max();
constexpr int kInt32Min = std::numeric_limits<qint32>::min();
constexpr int kInt32Max = std::numeric_limits<qint32>::max();

// A 16-bit option read by its leading number; an unreadable value keeps the old one.
// A value outside the option's range would give wrong names or lost files (a digit
// count of -3 prints 1 as "10"), so it reads as the default.
std::optional<int> ShortIn(const QString& field, int lowest, int highest, int fallback)
{
    if (const auto number = LeadingWholeNumber(field, kInt16Min, kInt16Max))
        return *number >= lowest && *number <= highest ? *number : fallback;
    return std::nullopt;
}

void ReadShortIn(const QString& field, int& value, int lowest, int highest, int fallback)
{
    value = ShortIn(field, lowest, highest, fallback).value_or(value);
}

// Text that becomes part of a file name: one that would lead out of the folder (a
// '/') or cut the name short (a NUL) reads as the default.
QString NameText(const QString& text, const QString& fallback)
{
    return text.contains(u'/') || text.contains(QChar(0)) ? fallback : text;
}

QString Line(const QString& key, const QStringList& values)
{
    QString line = QuotedField(key);
    for (const QString& value : values)
        line += u',' + value;
    return line;
}

QString Number(int value)
{
    return QString::number(value);
}

std::optional<SlotNumbering> ParseNumberingLine(
    const QString& key, int count, const SettingsFields& fields)
{
    if (key != u"individualtrans" || count < 5)
        return std::nullopt;
    // A page or slot number outside the table is ignored rather than written
    // somewhere it does not belong.
    const auto page = LeadingWholeNumber(fields[1], 0, PageEntries - 1);
    const auto slot = LeadingWholeNumber(fields[2], 0, SlotsPerPage - 1);
    if (!page || !slot)
        return std::nullopt;
    return SlotNumbering { *page, *slot, ShortIn(fields[3], 0, 1, 0),
        NameText(fields[4], QString()), WholeNumberField(fields[5]) };
}

} // namespace

bool ReportSettingsSave(const FileWriteResult& written, UserPrompts& prompts)
{
    if (!written.ok) {
        //: A message: a settings file could not be saved; %1 is its path, %2 what the
        //: system said.
        prompts.ShowMessage(QCoreApplication::translate(
            "vorn::SettingsFiles", "設定ファイルを保存できませんでした。\n%1\n%2")
                                .arg(written.path, written.error));
    } else if (!written.durable) {
        // The new file is in place and is what the program reads next time, unless the
        // machine goes down before the disk has it.
        //: A message: a settings file was saved, but the disk did not confirm it has the
        //: file; %1 is its path, %2 what the system said.
        prompts.ShowMessage(QCoreApplication::translate("vorn::SettingsFiles",
            "設定ファイルを保存しましたが、ディスクへの書き込みを確認できませんでした。\n%1\n%2")
                                .arg(written.path, written.error));
    }
    return written.ok;
}

bool SaveSettingsLines(const QString& path, const QStringList& lines, UserPrompts& prompts)
{
    return ReportSettingsSave(WriteTextLines(path, lines), prompts);
}

bool SaveSettingsTogether(const QList<SettingsText>& files, UserPrompts& prompts)
{
    QList<FileContents> contents;
    for (const SettingsText& file : files)
        contents.append({ file.path, EncodeTextLines(file.lines) });
    return ReportSettingsSave(WriteFilesTogether(contents), prompts);
}

SettingsFiles::SettingsFiles(const QString& configFolder, OptionSettings& options, PageTable& pages,
    SlotTable& slots, WindowPlacementHost& window, UserPrompts& prompts)
    : configFolder_(WithTrailingSlash(configFolder))
    , options_(options)
    , pages_(pages)
    , slots_(slots)
    , window_(window)
    , prompts_(prompts)
{
}

QString SettingsFiles::GetSettingsFilePath(SettingsFileKind kind) const
{
    return configFolder_
        + (kind == OptionFile ? OptionFileName() : QStringLiteral("設定_個別転送.ini"));
}

InterfaceLanguage SettingsFiles::StoredInterfaceLanguage(
    const QString& configFolder, const TextLinesReader& read)
{
    const QString path = configFolder + OptionFileName();
    const std::optional<QStringList> lines = IsOrdinaryFile(path) ? read(path) : std::nullopt;
    int language = 0;
    for (const QString& line : lines.value_or(QStringList())) {
        SettingsFields fields;
        const int count = SplitSettingsLine(line, fields);
        if (count >= 1 && fields[0].toLower() == u"interfacelanguage")
            ReadShortIn(fields[1], language, 0, 2, 0);
    }
    return static_cast<InterfaceLanguage>(language);
}

std::optional<QStringList> SettingsFiles::ReadSettingsLines(
    SettingsFileKind kind, const TextLinesReader& read) const
{
    const QString path = GetSettingsFilePath(kind);
    return IsOrdinaryFile(path) ? read(path) : std::nullopt;
}

bool SettingsFiles::LoadSettingsFile(SettingsFileKind kind, const TextLinesReader& read)
{
    const auto lines = ReadSettingsLines(kind, read);
    if (!lines)
        return false;
    for (const QString& line : *lines) {
        SettingsFields fields;
        const int count = SplitSettingsLine(line, fields);
        ApplySettingsLine(kind, count, fields);
    }
    return true;
}

void SettingsFiles::UseFirstStartSettings()
{
    // Actual size shows a camera's picture as a corner of sky; a new user would take
    // the program for broken.
    options_.CurrentFullMode = true;
    window_.ApplyPlacement(FirstStartPlacement(window_.AvailableArea(), window_.QueryPlacement()));
}

void SettingsFiles::ApplySettingsLine(
    SettingsFileKind kind, int count, const SettingsFields& fields)
{
    const QString key = fields[0].toLower();
    if (kind == OptionFile)
        ApplyOptionLine(key, count, fields);
    else if (const auto numbering = ParseNumberingLine(key, count, fields))
        ApplyNumbering(*numbering);
}

std::vector<SlotNumbering> SettingsFiles::ReadSlotNumbering(const QStringList& lines)
{
    std::vector<SlotNumbering> numbering;
    for (const QString& line : lines) {
        SettingsFields fields;
        const int count = SplitSettingsLine(line, fields);
        if (auto slot = ParseNumberingLine(fields[0].toLower(), count, fields))
            numbering.push_back(std::move(*slot));
    }
    return numbering;
}

void SettingsFiles::ApplySlotNumbering(const std::vector<SlotNumbering>& numbering)
{
    for (const SlotNumbering& slot : numbering)
        ApplyNumbering(slot);
}

void SettingsFiles::ApplyOptionLine(const QString& key, int count, const SettingsFields& fields)
{
    const QString& value = fields[1];
    const OptionSettings defaults;
    if (key == u"deltrash") {
        ReadShortIn(value, options_.DelTrash, 0, 1, defaults.DelTrash);
    } else if (key == u"delcaution") {
        ReadShortIn(value, options_.DelCaution, 0, 1, defaults.DelCaution);
    } else if (key == u"cursorkeymode") {
        ReadShortIn(value, options_.CursorKeyMode, 0, 1, defaults.CursorKeyMode);
    } else if (key == u"owmode") {
        ReadShortIn(value, options_.owMode, 0, 2, defaults.owMode);
    } else if (key == u"owconnecttext") {
        options_.owConnectText = NameText(value, defaults.owConnectText);
    } else if (key == u"owsequencenum") {
        ReadShortIn(value, options_.owSequenceNum, 0, 5, defaults.owSequenceNum);
    } else if (key == u"owseqstart") {
        ReadShortIn(value, options_.owSeqStart, 0, 2, defaults.owSeqStart);
    } else if (key == u"owmemindseqnum") {
        ReadShortIn(value, options_.owMemIndSeqNum, 0, 1, defaults.owMemIndSeqNum);
    } else if (key == u"currentpagenum") {
        if (const auto page = LeadingWholeNumber(value, kInt32Min, kInt32Max))
            pages_.CurrentPage = *page;
    } else if (key == u"currentfullmode") {
        options_.CurrentFullMode = LeadingNumber(value) != 0;
    } else if (key == u"exiforientation") {
        ReadShortIn(value, options_.ExifOrientation, 0, 1, defaults.ExifOrientation);
    } else if (key == u"interfacelanguage") {
        ReadShortIn(value, options_.InterfaceLanguage, 0, 2, defaults.InterfaceLanguage);
    } else if (key == u"groupshotfiles") {
        ReadShortIn(value, options_.GroupShotFiles, 0, 1, defaults.GroupShotFiles);
    } else if (key == u"keepzoom") {
        ReadShortIn(value, options_.KeepZoom, 0, 1, defaults.KeepZoom);
    } else if (key == u"showfilmstrip") {
        ReadShortIn(value, options_.ShowFilmstrip, 0, 1, defaults.ShowFilmstrip);
    } else if (key == u"statewndmain" && count >= 4) {
        ApplyWindowPlacement(fields);
    }
}

void SettingsFiles::ApplyWindowPlacement(const SettingsFields& fields)
{
    const auto left = WholeNumberField(fields[1]);
    const auto top = WholeNumberField(fields[2]);
    const auto right = WholeNumberField(fields[3]);
    const auto bottom = WholeNumberField(fields[4]);
    if (!left || !top || !right || !bottom)
        return;
    // A missing or unknown show state shows the window normally: restoring a hidden
    // window would leave the user with a program they cannot see.
    const auto show = WholeNumberField(fields[5]).value_or(WindowPlacement::Normal);
    WindowPlacement placement { *left, *top, *right, *bottom, WindowPlacement::Normal };
    if (show == WindowPlacement::Minimized || show == WindowPlacement::Maximized)
        placement.Show = show;
    window_.ApplyPlacement(placement);
}

void SettingsFiles::ApplyNumbering(const SlotNumbering& numbering)
{
    DestinationSlot& slot = slots_.Slot(numbering.page, numbering.slot);
    slot.EnableNum = numbering.enableNum.value_or(slot.EnableNum);
    slot.NumName = numbering.numName;
    slot.NextNum = numbering.nextNum.value_or(slot.NextNum);
}

QStringList SettingsFiles::ComposeSettingsFile(SettingsFileKind kind) const
{
    QStringList lines;
    if (kind == OptionFile) {
        const OptionSettings& o = options_;
        const WindowPlacement w = window_.QueryPlacement();
        lines << Line(QStringLiteral("DelTrash"), { Number(o.DelTrash) })
              << Line(QStringLiteral("DelCaution"), { Number(o.DelCaution) })
              << Line(QStringLiteral("CursorKeyMode"), { Number(o.CursorKeyMode) })
              << Line(QStringLiteral("owMode"), { Number(o.owMode) })
              << Line(QStringLiteral("owConnectText"), { QuotedField(o.owConnectText.trimmed()) })
              << Line(QStringLiteral("owSequenceNum"), { Number(o.owSequenceNum) })
              << Line(QStringLiteral("owSeqStart"), { Number(o.owSeqStart) })
              << Line(QStringLiteral("owMemIndSeqNum"), { Number(o.owMemIndSeqNum) })
              << Line(QStringLiteral("CurrentPageNum"), { Number(pages_.CurrentPage) })
              << Line(QStringLiteral("CurrentFullMode"), { Number(o.CurrentFullMode ? -1 : 0) })
              << Line(QStringLiteral("StateWndMain"),
                     { Number(w.Left), Number(w.Top), Number(w.Right), Number(w.Bottom),
                         Number(w.Show) })
              // Added after the program's first eleven keys; older files lack them.
              << Line(QStringLiteral("ExifOrientation"), { Number(o.ExifOrientation) })
              << Line(QStringLiteral("InterfaceLanguage"), { Number(o.InterfaceLanguage) })
              << Line(QStringLiteral("GroupShotFiles"), { Number(o.GroupShotFiles) })
              << Line(QStringLiteral("KeepZoom"), { Number(o.KeepZoom) })
              << Line(QStringLiteral("ShowFilmstrip"), { Number(o.ShowFilmstrip) });
        return lines;
    }
    for (int page = 0; page < pages_.PageCount; ++page) {
        for (int s = 0; s < SlotsPerPage; ++s) {
            const DestinationSlot& slot = slots_.Slot(page, s);
            lines << Line(QStringLiteral("IndividualTrans"),
                { Number(page), Number(s), Number(slot.EnableNum), QuotedField(slot.NumName),
                    Number(slot.NextNum) });
        }
    }
    return lines;
}

bool SettingsFiles::SaveSettingsFile(SettingsFileKind kind)
{
    return SaveSettingsLines(GetSettingsFilePath(kind), ComposeSettingsFile(kind), prompts_);
}

} // namespace vorn
