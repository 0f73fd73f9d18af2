#pragma once

#include "keloui_global.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

// Whether a sample file may join an import's list and, when not, the line the person reads: the
// file, its size and why; and what of a listed file goes into the record. A record is counted in
// whole MB per card, so every card's file holds the same whole number of MB, at least one, and
// what a file holds beyond its card's share is cut.
class KELOUI_EXPORT ImportFileCheck
{
    Q_DECLARE_TR_FUNCTIONS(ImportFileCheck)
public:
    struct File
    {
        QString path;
        bool exists = true;
        bool readable = true;
        qint64 bytes = 0;
    };

    // `listed`: the files in the list already; `cards`: the instrument's collection cards, 0
    // while it has never reported them. Empty when the file may be added.
    static QString refusal(const File& file, const QVector<File>& listed, int cards);
    // One message for the files of one adding that were refused, a line each.
    static QString refusedText(const QStringList& lines);
    // What the import window says while the card count is not known.
    static QString cardsUnknown();

    // A file's size as the list shows it: whole MB as a record's size reads, and the part of a
    // MB beyond them apart ("2 MB + 512 KB"), so that what is cut can be read off it.
    static QString sizeText(qint64 bytes);
    // The size cell of a listed file: its size and, for a file that is not whole MB, the part the
    // record will not hold.
    static QString listedText(qint64 bytes);
    // A file whose `bytes` were cut or padded to its card's `kept` bytes; `path` empty for none.
    struct Cut
    {
        QString path;
        qint64 bytes = 0;
        qint64 kept = 0;
    };
    // The lines of an import's result that name each file not stored as it was: cut, or padded.
    static QStringList cutLines(const QVector<Cut>& cuts);
};
