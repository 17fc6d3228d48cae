#include "Connection.h"
#include "DbError.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp;

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_MAIN(TestDatabase)
#include "test_database.moc"
