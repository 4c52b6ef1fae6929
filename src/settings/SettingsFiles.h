#pragma once

#include "SettingsLine.h"
#include "core/InterfaceLanguage.h"
#include "platform/AtomicFile.h"
#include "platform/TextLineFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorn {

struct OptionSettings;
struct PageTable;
class SlotTable;
class UserPrompts;
class WindowPlacementHost;

enum SettingsFileKind {
    OptionFile = 0, // 設定_オプション.ini: options, current page, window placement
    IndividualTransferFile = 1, // 設定_個別転送.ini: each slot's numbering
};

// One slot's numbering as a line of the individual-transfer file gives it.
struct SlotNumbering {
    int page = 0;
    int slot = 0;
    std::optional<int> enableNum; // absent: the line's value could not be read
    QString numName;
    std::optional<int> nextNum;
};

// Reads and writes the option file and the individual-transfer file of the config
// folder, against the program-wide tables it is given.
class SettingsFiles {
public:
    SettingsFiles(const QString& configFolder, OptionSettings& options, PageTable& pages,
        SlotTable& slots, WindowPlacementHost& window, UserPrompts& prompts);

    QString GetSettingsFilePath(SettingsFileKind kind) const;

    // The file's lines, or nothing when it is missing or not an ordinary file.
    std::optional<QStringList> ReadSettingsLines(
        SettingsFileKind kind, const TextLinesReader& read = &ReadTextLines) const;

    // Applies every line of the file in order, so a later line for the same key wins.
    // A missing file changes nothing; nothing is ever reported. False when the file is
    // missing.
    bool LoadSettingsFile(SettingsFileKind kind, const TextLinesReader& read = &ReadTextLines);

    // The interface language the option file in `configFolder` asks for: Automatic
    // when it is missing or says nothing readable. Start-up needs it before anything
    // is shown, long before the rest of the file is read.
    static InterfaceLanguage StoredInterfaceLanguage(
        const QString& configFolder, const TextLinesReader& read = &ReadTextLines);

    // What a first start (no option file yet) shows instead of what the file would say:
    // pictures fitted to the view, and the window centred at two thirds of the screen.
    void UseFirstStartSettings();

    // The numbering lines of an individual-transfer file, in order. Touches no table, so
    // start-up reads the file's thousands of lines on a thread.
    static std::vector<SlotNumbering> ReadSlotNumbering(const QStringList& lines);
    // Applies numbering read by ReadSlotNumbering, as LoadSettingsFile would.
    void ApplySlotNumbering(const std::vector<SlotNumbering>& numbering);

    // Applies one split line. Keys match in any letter case; unknown keys and lines
    // whose numbers cannot be read change nothing.
    void ApplySettingsLine(SettingsFileKind kind, int count, const SettingsFields& fields);

    // Rewrites the whole file from the current state. A file that cannot be written is
    // reported in a message box and left as it was; the state in memory stays.
    bool SaveSettingsFile(SettingsFileKind kind);

    // The lines SaveSettingsFile writes.
    QStringList ComposeSettingsFile(SettingsFileKind kind) const;

private:
    void ApplyOptionLine(const QString& key, int count, const SettingsFields& fields);
    void ApplyNumbering(const SlotNumbering& numbering);
    void ApplyWindowPlacement(const SettingsFields& fields);

    QString configFolder_;
    OptionSettings& options_;
    PageTable& pages_;
    SlotTable& slots_;
    WindowPlacementHost& window_;
    UserPrompts& prompts_;
};

// Writes a settings file's lines; when that fails, says so once, naming the file, and
// leaves the old file as it was.
bool SaveSettingsLines(const QString& path, const QStringList& lines, UserPrompts& prompts);

// The lines of one settings file.
struct SettingsText {
    QString path;
    QStringList lines;
};

// Writes settings files that are read against each other as one (see
// WriteFilesTogether): all new, or all as they were. A failure is reported once.
bool SaveSettingsTogether(const QList<SettingsText>& files, UserPrompts& prompts);

// Tells the user what a save left on the disk, when that is not simply the new file;
// true when the new contents stand.
bool ReportSettingsSave(const FileWriteResult& written, UserPrompts& prompts);

} // namespace vorn
