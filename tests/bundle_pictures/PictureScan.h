#pragma once

// A scan of the source tree for the pictures the program asks for by name: string literals handed
// to the picture lookups (imageNamed, pixmapNamed, kzImageNamed) and to any function or member
// function that passes one of its text parameters on to a lookup (called plainly or on an object),
// names held in a variable or list of the same file,
// and names returned by a function of the same file. Names the scan cannot follow (tables of
// records, names built from numbers) are listed as rules.
#include "SourceTree.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace PictureScan {

struct Request {
    QString name;
    bool framework = false; // a picture of the framework's bundle ("Fenwold")
    QString file;
};

using SourceFile = VelmorTest::SourceFile;

// Every .cpp and .h below the root but in build/, tests/ and tools/.
QList<SourceFile> readSources(const QString &root);
// Every picture name handed to a lookup that the scan can follow; the calls it cannot follow go to
// `unfollowed` ("file: call").
QList<Request> requests(const QList<SourceFile> &files, QStringList *unfollowed = nullptr);

// The string literals of a text.
QStringList literalsIn(const QString &text);
// Letters, digits, '_' and '-', with at least one letter.
bool isPictureName(const QString &text);

// Names the scan cannot follow: every literal of the file that matches the pattern.
struct TableRule {
    const char *file;
    const char *pattern;
    bool framework;
    const char *suffix; // added to each name ("" for none)
};
extern const QList<TableRule> tableRules;

// Names built from a number.
struct NumberedRule {
    const char *format; // with one %1
    int first;
    int last;
    int width; // zero-padded to that many digits (0: not padded)
};
extern const QList<NumberedRule> numberedRules;

// Pictures read by their path in the bundle (":/images/<path>"), not through the lookups.
extern const QStringList picturesReadByPath;

} // namespace PictureScan
