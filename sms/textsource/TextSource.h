#pragma once

// The recipient provider's exports (libtextsource.so), a plain C interface. Texts are UTF-8.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One member who can be texted.
typedef struct TextSourceRecipient {
    const char* memid;
    const char* mname;
    const char* mobile;
} TextSourceRecipient;

// The rows of one query. The caller owns it and hands it back with release(rows) when done;
// the texts live until then.
typedef struct TextSourceRows {
    int32_t count;
    const TextSourceRecipient* rows;
    void (*release)(struct TextSourceRows* rows);
} TextSourceRows;

// The names of the recipient queries, separated by "|"; the index of a name is its query type.
// The text is the library's own and stays valid while the library is loaded.
void DLLQueryType(const char** names);

// The rows of query type `queryType` from the shop database beside the running program, or
// null: for an unknown type (silently) and when the database cannot be read (after a message).
void DLLQueryData(TextSourceRows** rows, int32_t queryType);

typedef void (*DLLQueryTypeFunc)(const char**);
typedef void (*DLLQueryDataFunc)(TextSourceRows**, int32_t);

#ifdef __cplusplus
}
#endif
