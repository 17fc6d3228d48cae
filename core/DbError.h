#pragma once

#include <QString>
#include <stdexcept>

namespace tp
{

// Raised by the database layer; carries SQLite's own message, led by a Chinese sentence
// for the failures a shop can meet (see sqliteErrorText).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {
    }
    QString message() const { return m_message; }
    // SQLite's result code (extended codes kept); 0 when the error is not SQLite's.
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// The cashier's sentence for a SQLite result code a shop can meet (disk full, read-only,
// damaged file, locked, I/O error, cannot open); empty for the others.
QString sqliteErrorSentence(int code);

// The message of a SQLite failure: the Chinese sentence, then SQLite's own text in
// brackets for support; SQLite's text alone when the code has no sentence.
QString sqliteErrorText(int code, const QString& sqliteText);

} // namespace tp
