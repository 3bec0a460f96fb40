#pragma once
// The one-time conversion of the colour editor's flat colour presets of earlier versions
// ("editorColorPreset.xml", in this version's data folder and in the previous version's) into a
// "My Colors" colour set each. Converted files are recorded in "Migrations.json" in the data folder,
// so that no file is converted twice; the old files stay as they are.
//
// Made, run and discarded by the colour-set list's load. Main thread only. Messages go to
// "colors.custom.set.migrate.editorcolor".

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

class QXmlStreamReader;
class TpCustomColorSets;

class TpEditorColorPresetMigration {
public:
    // The colours a set takes: twelve palettes of 60.
    static constexpr int kMaxColors = 720;

    explicit TpEditorColorPresetMigration(TpCustomColorSets* list);

    // Converts the file of this version's data folder, then the previous version's; stops at the
    // first that fails. True when this run created a set. Every conversion is recorded at once, and
    // the user-colours file is saved once for the whole run.
    bool migrate();

    // Where the two files are looked for, in that order.
    static QString currentFilePath();
    static QString previousVersionFilePath();
    // "Migrations.json" in the data folder.
    static QString recordFilePath();

private:
    // True when the file was converted or there was nothing to convert.
    bool convertFile(const QString& path, bool& created);
    bool readFlatColors(QXmlStreamReader& xml);
    bool readFlatColor(QXmlStreamReader& xml);
    void createMyColors();
    void readRecord();
    void writeRecord() const;

    TpCustomColorSets* m_list;
    int m_firstNewIndex = -1;
    QList<QColor> m_colors;
    int m_colorsRead = 0;
    QStringList m_record;
};
