/*
 * Routes the file dialogs through one process-wide responder. While it is set, each call builds a
 * Request and returns the responder's Answer instead of opening a dialog; otherwise QFileDialog
 * runs as usual.
 */
#include "DialogSeam.h"

#include <QFileDialog>

namespace {
DialogSeam::Responder& responder()
{
    // A function-local static is built on first use, so setResponder works whatever the order of
    // static initialisation.
    static DialogSeam::Responder r;
    return r;
}

DialogSeam::Request fileRequest(DialogSeam::Request::Kind kind, QWidget* parent, const QString& caption,
                                const QString& directory, const QString& filter)
{
    DialogSeam::Request r;
    r.kind = kind;
    r.parent = parent;
    r.title = caption;
    r.directory = directory;
    r.filter = filter;
    return r;
}
} // namespace

void DialogSeam::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool DialogSeam::answering()
{
    return bool(responder());
}

DialogSeam::Answer DialogSeam::answer(const Request& request)
{
    // An unset responder gives a default Answer: button 0 and no paths.
    return responder() ? responder()(request) : Answer();
}

QString DialogSeam::openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter)
{
    // Returns the first path, or an empty string when the responder chose none, which callers read
    // as a cancelled dialog.
    if (answering())
        return answer(fileRequest(Request::OpenFile, parent, caption, directory, filter)).paths.value(0);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QStringList DialogSeam::openFileNames(QWidget* parent, const QString& caption, const QString& directory)
{
    if (answering())
        return answer(fileRequest(Request::OpenFiles, parent, caption, directory, QString())).paths;
    return QFileDialog::getOpenFileNames(parent, caption, directory);
}

QString DialogSeam::saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter)
{
    if (answering())
        return answer(fileRequest(Request::SaveFile, parent, caption, directory, filter)).paths.value(0);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

QString DialogSeam::existingDirectory(QWidget* parent, const QString& caption, const QString& directory)
{
    if (answering())
        return answer(fileRequest(Request::Directory, parent, caption, directory, QString())).paths.value(0);
    // Only directories are listed; the responder's request for a directory carries no filter
    // either.
    return QFileDialog::getExistingDirectory(parent, caption, directory, QFileDialog::ShowDirsOnly);
}
