/*
 * Holds the helpers the member dialogs share: input filtering, the modal member picker, turning
 * exceptions into message boxes, taking a photo and asking for file names. Cancelling is not an
 * error here: the picker and the camera then answer an empty optional. The one piece of shared
 * state is the replaceable camera pointer, which photoCamera() consults at each call.
 */
#include "MemberUi.h"

#include "DbError.h"
#include "Dialogs.h"
#include "MemberEditor.h"
#include "MsgBox.h"
#include "TSelClientFrm.h"

#include <QCamera>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImageCapture>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace tp::members
{

void filterCardNumber(QLineEdit* edit)
{
    // textEdited fires for user input only, so the setText below does not call this lambda again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString clean = dropCardChars(text);
        if (clean == text)
            return;
        // The cursor moves back by the number of characters dropped in front of it. Typing % into
        // 123 after the 2 gives 12%3 with the cursor at 3; one character is dropped before it, so
        // it ends at 2 in 123. This has to be worked out before setText, which moves the cursor to
        // the end.
        const int removedBefore = int(text.left(edit->cursorPosition()).size() -
                                      dropCardChars(text.left(edit->cursorPosition())).size());
        const int pos = edit->cursorPosition() - removedBefore;
        edit->setText(clean);
        edit->setCursorPosition(pos);
    });
}

std::optional<QString> pickMember(QWidget* parent, const QString& text)
{
    TSelClientFrm picker(parent);
    picker.setSearchText(text);
    if (picker.exec() != QDialog::Accepted || picker.selectedMemberId().isEmpty())
        return std::nullopt;
    return picker.selectedMemberId();
}

// Answers true only when `work` ran to its end; false means the message has already been shown, so
// callers just stop. Exceptions that are neither DbError nor derived from std::exception pass
// through.
bool guarded(QWidget* parent, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        MsgBox::error(parent, e.message());
    } catch (const std::exception& e) {
        MsgBox::error(parent, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

namespace
{

// The system camera: a preview and "拍照"; no camera answers nothing at once.
class SystemCamera : public PhotoCamera
{
public:
    std::optional<QImage> capture(QWidget* parent) override
    {
        if (QMediaDevices::videoInputs().isEmpty())
            return std::nullopt;
        QDialog dlg(parent);
        dlg.setWindowTitle(QStringLiteral("拍照"));
        // Camera, grabber and session live on the stack for the length of the modal dialog; the
        // session is declared last and so is destroyed before the two objects it refers to.
        QCamera camera;
        QImageCapture grabber;
        QMediaCaptureSession session;
        session.setCamera(&camera);
        session.setImageCapture(&grabber);
        auto* view = new QVideoWidget(&dlg);
        session.setVideoOutput(view);
        auto* buttons = new QDialogButtonBox(&dlg);
        QPushButton* shoot = buttons->addButton(QStringLiteral("拍照"), QDialogButtonBox::ActionRole);
        buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        auto* layout = new QVBoxLayout(&dlg);
        layout->addWidget(view, 1);
        layout->addWidget(buttons);
        dlg.resize(480, 400);
        std::optional<QImage> taken;
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        // Capturing is asynchronous: the click only requests a picture, and the dialog closes when
        // imageCaptured delivers it. Cancelling or a camera error rejects the dialog and leaves
        // `taken` empty.
        QObject::connect(shoot, &QPushButton::clicked, &dlg, [&] { grabber.capture(); });
        QObject::connect(&grabber, &QImageCapture::imageCaptured, &dlg, [&](int, const QImage& img) {
            taken = img;
            dlg.accept();
        });
        QObject::connect(&camera, &QCamera::errorOccurred, &dlg, [&] { dlg.reject(); });
        camera.start();
        dlg.exec();
        camera.stop();
        return taken;
    }
};

PhotoCamera* g_camera = nullptr;

} // namespace

void setPhotoCamera(PhotoCamera* camera)
{
    // The pointer is only borrowed: the caller keeps the object alive until another camera, or
    // null, is set.
    g_camera = camera;
}

PhotoCamera& photoCamera()
{
    static SystemCamera system;
    return g_camera ? *g_camera : system;
}

QString askPhotoFile(QWidget* parent)
{
    return tp::Dialogs::openFile(parent, QString(),
                                 QStringLiteral("JPEG 图片 (*.jpg);;JPEG图片 (*.jpeg);;Bitmaps图片 (*.bmp)"));
}

QString askTextFile(QWidget* parent)
{
    return tp::Dialogs::file(parent, tp::DialogKind::SaveFile, QStringLiteral("*.txt (*.txt)"),
                             QStringLiteral("txt"));
}

} // namespace tp::members
