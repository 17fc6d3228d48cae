/*
 * Creates the one shared state object on first use and returns it to its defaults on request.
 */
#include "SmsModule.h"

namespace tp::sms
{

SmsModule::SmsModule() : m_folder(AccountStore::defaultFolder()) {}

SmsModule& SmsModule::instance()
{
    static SmsModule module;
    return module;
}

void SmsModule::reset()
{
    account = {};
    m_folder = AccountStore::defaultFolder();
    m_source.reset();
}

} // namespace tp::sms
