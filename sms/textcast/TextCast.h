#pragma once

// The SMS module's exports (libtextcast.so), a plain C interface.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The modal results the exports answer.
#define TEXTCAST_RESULT_OK 1
#define TEXTCAST_RESULT_CANCEL 2

// Shows the sending window modally and answers how it closed. Needs the host's QApplication.
int32_t ShowSMSForm(void);
// Shows the registration window modally and answers how it closed.
int32_t ShowSMSRegForm(void);

typedef int32_t (*ShowSMSFormFunc)(void);

#ifdef __cplusplus
}
#endif
