#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <stdexcept>

namespace tp
{

// Raised by the report engine: a template that cannot be read or saved, a printer that is
// missing or fails. The caller turns it into its own message.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One text object of a band. Position and size in millimetres from the band's top left.
// The text may hold expressions in square brackets (see report/pos.fr3 for the format).
struct ReportText {
    enum Frame { NoFrame = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

    QString name;
    double x = 0, y = 0, width = 20, height = 5;
    QString text;
    QString fontFamily;  // empty: the report's font
    double fontSize = 0; // points; 0: the report's size
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool stretch = false; // grows downwards to hold its whole text
    int frame = NoFrame;
    double frameWidth = 0.5; // points
    bool frameDashed = false;
};

struct ReportBand {
    enum Type {
        ReportTitle, // once, at the start
        PageHeader,  // at the top of every page
        Header,      // once, where it stands
        GroupHeader, // when the group's condition changes; belongs to the next master data band
        MasterData,  // once per row of its dataset
        GroupFooter, // closes a group of the master data band before it
        Footer,      // once, where it stands
        Summary,     // once, at the end
        PageFooter   // at the bottom of every page
    };

    Type type = Header;
    QString name;
    double height = 5;
    QString dataset;              // master data: the dataset's user name
    QString condition;            // group header: the expression whose value starts a new group
    bool printOnFirstPage = true; // page header: false leaves it off the first page
    QList<ReportText> texts;

    static QString typeName(Type t);
    static bool typeFromName(const QString& name, Type* t);
};

// Paper: A4 or a custom size; a receipt roll has a fixed width and a height that follows
// its content (height 0).
struct ReportPage {
    QString paper = QStringLiteral("A4"); // "A4", "roll58", "roll80" or "custom"
    bool landscape = false;
    double width = 210, height = 297; // millimetres, for "custom"; height 0 for a roll
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    bool isRoll() const;
    // Width and height of the paper in millimetres; a roll's height is 0 here.
    QSizeF size() const;
};

class ReportTemplate
{
public:
    ReportPage page;
    QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");
    double fontSize = 9;
    QList<ReportBand> bands;

    bool isEmpty() const { return bands.isEmpty(); }

    // Parsing raises ReportError with the line of the fault.
    static ReportTemplate fromXml(const QString& xml);
    QString toXml() const;

    // A missing file gives an empty template and false; an unreadable or broken file raises
    // ReportError.
    static bool load(const QString& path, ReportTemplate* out, QString* comment = nullptr);
    // Writes through a temporary file; the leading comment of the file is kept when given.
    void save(const QString& path, const QString& comment = QString()) const;
};

} // namespace tp
