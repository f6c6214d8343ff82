#pragma once

#include "recorder.h"
#include "utilities/dialogs.h"

#include <functional>

namespace kv::test {

// Answers the windows' prompts without showing anything: message dialogs, beeps, sounds and
// internal errors go to a recorder; file and folder dialogs take their answers from queues (nil,
// or no file, once a queue is empty) and are counted.
class FakeDialogs final : public GuiDialogs
{
public:
    qint16 MyDialogBox(const MessageBoxRequest& request) override
    {
        if (onDialog)
            onDialog(request);
        return recorder.MyDialogBox(request);
    }
    void beep() override { recorder.beep(); }
    void internalError(const QString& text) override { recorder.internalError(text); }
    void playSound(Sound sound, bool wait) override { recorder.playSound(sound, wait); }
    const TickClock& clock() const override { return recorder.clock(); }

    MaybeItem MyDialogLoad(const MaybeItem& initial, const QString& title, const QString& filter,
                           QWidget*) override
    {
        loads << Request{initial, title, filter};
        return loadAnswers.isEmpty() ? std::nullopt : loadAnswers.takeFirst();
    }
    QList<FolderItem> MyDialogLoadMany(const MaybeItem& initial, const QString& title,
                                       const QString& filter, QWidget*) override
    {
        loads << Request{initial, title, filter};
        return loadManyAnswers.isEmpty() ? QList<FolderItem>() : loadManyAnswers.takeFirst();
    }
    MaybeItem MyDialogFolder(const MaybeItem& initial, const QString& title, QWidget*) override
    {
        folders << Request{initial, title, QString()};
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
    }

    MaybeItem MyDialogSave(const FolderItem& initial, const QString& title, const QString& filter,
                           QWidget*) override
    {
        saves << Request{initial, title, filter};
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }

    struct Request
    {
        MaybeItem initial;
        QString title;
        QString filter;
    };

    Recorder recorder;
    // Runs while a message dialog is "up", before it is answered.
    std::function<void(const MessageBoxRequest&)> onDialog;
    QList<MaybeItem> loadAnswers;
    QList<QList<FolderItem>> loadManyAnswers; // for the dialogs that choose several files
    QList<MaybeItem> folderAnswers;
    QList<MaybeItem> saveAnswers;
    QList<Request> loads;
    QList<Request> folders;
    QList<Request> saves;
};

} // namespace kv::test
