#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace tp::members
{

// Drops the characters a card number never holds as they are typed or pasted.
void filterCardNumber(QLineEdit* edit);
// Opens the member picker with a search text; the chosen member id, or nothing.
std::optional<QString> pickMember(QWidget* parent, const QString& text);
// Runs `work`, showing a database error (raised by a statement the form runs) as an error.
bool guarded(QWidget* parent, const std::function<void()>& work);

// Where a photo is taken from. The shop's camera, or a stand-in in tests; no camera or a
// cancelled capture answers nothing, which is a normal outcome.
class PhotoCamera
{
public:
    virtual ~PhotoCamera() = default;
    virtual std::optional<QImage> capture(QWidget* parent) = 0;
};
// The camera the member editor uses; null restores the system camera.
void setPhotoCamera(PhotoCamera* camera);
PhotoCamera& photoCamera();

// The picture file of the member editor, through tp::Dialogs; empty when cancelled.
QString askPhotoFile(QWidget* parent);

// The save dialog of the text lists, through tp::Dialogs: the file name, empty when cancelled.
QString askTextFile(QWidget* parent);

} // namespace tp::members
