#pragma once

#include "keloui_global.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

// Whether a sample file may join an import's list and, when not, the line the person reads: the
// file, its size and why. A record is counted in whole MB per card, so every card's file holds
// the same whole number of MB, at least one.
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
};
