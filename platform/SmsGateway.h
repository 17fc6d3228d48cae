#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

namespace tp
{

// Where the SMS gateway's web service is: none of it is built in, it comes from the account
// settings. An endpoint must be an http or https address; https certificates are checked.
struct GatewaySettings {
    QString endpoint;    // the service address, ending in "SendWebSerice.asmx"
    QString nameSpace;   // the namespace URI of the service
    QString payPageBase; // the base address of the gateway's pay page
    int timeoutMs = 30000;
};

// A gateway call that did not give an answer the caller can use: no endpoint set, a transport
// failure, a time-out, a SOAP fault, an answer that is not XML or lacks its result. message()
// is for the operator. It never holds the request or the answer body.
class GatewayError : public std::runtime_error
{
public:
    explicit GatewayError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The gateway's web service SendWebSerice. Each call blocks its caller until the answer comes
// or the time-out passes (events are processed meanwhile) and raises GatewayError when it
// fails.
class SendWebSericeSoap
{
public:
    virtual ~SendWebSericeSoap() = default;

    virtual int SendMsg(const QString& phones, const QString& msg, const QString& username,
                        const QString& password, int ds, const QString& sendtime, int tongdao) = 0;
    virtual int RegUser(const QString& username, const QString& userpwd, const QString& mobile,
                        const QString& email) = 0;
    virtual int GetPwd(const QString& username, const QString& userpwd, const QString& jqcode,
                       int pwdlevel) = 0;
    virtual QString ReceiveMsg(const QString& username, const QString& password) = 0;
    virtual int HelloWorld(int cid) = 0;
    virtual QString GetSmsNum(const QString& username, const QString& password) = 0;
};

// A client of the service at the settings' endpoint: SOAP 1.2, document style, UTF-8.
std::unique_ptr<SendWebSericeSoap> GetSendWebSericeSoap(const GatewaySettings& settings);

// Why an endpoint cannot be used (empty, not http or https, no namespace); empty when it can.
QString gatewaySettingsProblem(const GatewaySettings& settings);

} // namespace tp
