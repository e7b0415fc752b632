/*
 * Collects the C++ sources below a folder with their comments blanked in a single pass, one space
 * for each character, so that an offset found in the text can go to lineAt() as it is.
 */
#include "SourceTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace Qt::StringLiterals;

namespace VelmorTest {

QString blankComments(const QString &text)
{
    QString out = text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            // A backslash takes the next character with it, so the inner quote of "a\"b" doesn't
            // end the literal.
            while (j < n && text.at(j) != c && text.at(j) != u'\n')
                j += text.at(j) == u'\\' ? 2 : 1;
            i = j + 1;
        } else if (text.mid(i, 2) == u"//") {
            while (i < n && text.at(i) != u'\n')
                out[i++] = u' ';
        } else if (text.mid(i, 2) == u"/*") {
            // The search starts past the opening mark, so its star can't also serve as the closing
            // one. An unclosed comment is blanked to the end of the text.
            const qsizetype end = text.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                if (out.at(i) != u'\n')
                    out[i] = u' ';
        } else {
            ++i;
        }
    }
    return out;
}

QList<SourceFile> readSourceTree(const QString &root, const QStringList &skipped)
{
    QList<SourceFile> files;
    QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root).relativeFilePath(it.next());
        const QString top = path.section(u'/', 0, 0);
        if (skipped.contains(top) || top == u".git" || path.startsWith(u"build"))
            continue;
        QFile f(it.filePath());
        if (f.open(QIODevice::ReadOnly))
            files.append({path, blankComments(QString::fromUtf8(f.readAll()))});
    }
    return files;
}

int lineAt(const QString &text, qsizetype offset)
{
    return int(QStringView(text).left(offset).count(u'\n')) + 1;
}

} // namespace VelmorTest
