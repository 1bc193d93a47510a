#pragma once
// Where the database's files are: the working folder or its sub-folder DATABASE, names
// matched without regard to letter case (files of earlier installations may be upper case).

#include <QString>

namespace tool {

struct DatabaseFolder {
    QString workingFolder;  // absolute
    QString folder;         // the folder that holds journal.dbc
    QString container;      // the path of journal.dbc

    // The path of a file of the database: in `folder`, else in the working folder, else in
    // its DATABASE sub-folder; empty when there is none.
    QString find(const QString& fileName) const;
};

// The file in `dir` named `name` in any letter case, or an empty string.
QString findInFolder(const QString& dir, const QString& name);

// Finds journal.dbc in the working folder or its DATABASE sub-folder. False, with
// `error` set, when there is none.
bool locateDatabase(const QString& workingFolder, DatabaseFolder* out, QString* error);

}  // namespace tool
