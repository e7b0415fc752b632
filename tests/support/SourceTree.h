#pragma once

// The program's source files read as text, for the tests that scan the tree for a pattern.
#include <QList>
#include <QString>
#include <QStringList>

namespace VelmorTest {

struct SourceFile {
    QString path; // relative to the source root
    QString text; // comments blanked out, string literals kept
};

// The text with comments replaced by spaces; string and character literals and line breaks stay,
// so offsets and line numbers are those of the file.
QString blankComments(const QString &text);

// Every .cpp and .h below `root` but in the top folders `skipped` and in build folders (any top
// folder whose name starts with "build").
QList<SourceFile> readSourceTree(const QString &root, const QStringList &skipped = {});

// The line (from 1) of `offset` in `text`.
int lineAt(const QString &text, qsizetype offset);

} // namespace VelmorTest
