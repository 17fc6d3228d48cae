#include "WorkbookReader.h"

#include "Recordset.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cmath>

namespace tp {

QString WorkbookCell::text() const
{
    switch (type) {
    case Empty:
        return QString();
    case Integer:
        return QString::number(value.toLongLong());
    case Real:
        return variantText(value);
    case Text:
    case Date:
        return value.toString();
    }
    return QString();
}

double WorkbookCell::number(bool* ok) const
{
    bool good = false;
    double v = 0.0;
    switch (type) {
    case Integer:
    case Real:
        v = value.toDouble();
        good = true;
        break;
    case Text:
        v = value.toString().trimmed().toDouble(&good);
        break;
    default:
        break;
    }
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

int WorkbookTable::column(const QString& title) const
{
    const QString t = title.trimmed();
    for (int i = 0; i < titles.size(); ++i)
        if (titles.at(i).trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

WorkbookCell WorkbookTable::cell(int row, const QString& title) const
{
    const int c = column(title);
    if (c < 0)
        throw WorkbookError(QStringLiteral("工作表“%1”中没有“%2”列。").arg(sheetName, title));
    const auto& r = rows.at(row);
    return c < r.size() ? r.at(c) : WorkbookCell();
}

void WorkbookTable::requireColumns(const QStringList& wanted) const
{
    QStringList missing;
    for (const QString& t : wanted)
        if (column(t) < 0)
            missing << QStringLiteral("“%1”").arg(t);
    if (!missing.isEmpty())
        throw WorkbookError(QStringLiteral("工作表“%1”中没有%2列。").arg(sheetName, missing.join(QStringLiteral("、"))));
}

namespace {
QString freexlReason(int rc)
{
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("文件不是Excel 97-2003工作簿（.xls）");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("文件已损坏或不完整");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有Excel 97-2003格式的工作簿");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("工作簿内容已损坏");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("工作簿中的文字编码无法识别");
    default:
        return QStringLiteral("读取错误（代码%1）").arg(rc);
    }
}
} // namespace

WorkbookReader::WorkbookReader(const QString& fileName) : m_fileName(fileName)
{
    if (!QFileInfo(fileName).isFile())
        fail(QStringLiteral("文件不存在"));
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly))
        fail(probe.errorString());
    probe.close();

    const QByteArray path = QFile::encodeName(fileName);
    const int rc = freexl_open(path.constData(), &m_handle);
    if (rc != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        fail(freexlReason(rc));
    }
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        fail(QStringLiteral("工作簿设有密码保护，请先在Excel中取消密码再导入"));
    if (freexl_get_info(m_handle, FREEXL_BIFF_VERSION, &info) == FREEXL_OK && info != FREEXL_BIFF_VER_8
        && info != FREEXL_BIFF_VER_5)
        fail(QStringLiteral("工作簿的格式版本太旧（BIFF%1）").arg(info));
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        fail(QStringLiteral("无法读取工作表列表"));
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const int r = freexl_get_worksheet_name(m_handle, quint16(i), &name);
        if (r != FREEXL_OK)
            fail(freexlReason(r));
        m_sheets << QString::fromUtf8(name ? name : "");
    }
}

WorkbookReader::~WorkbookReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

void WorkbookReader::fail(const QString& reason) const
{
    if (m_handle) {
        freexl_close(m_handle);
        const_cast<WorkbookReader*>(this)->m_handle = nullptr;
    }
    throw WorkbookError(QStringLiteral("无法读取Excel文件“%1”：%2。").arg(QFileInfo(m_fileName).fileName(), reason));
}

WorkbookTable WorkbookReader::readFirstSheet() const
{
    if (m_sheets.isEmpty())
        fail(QStringLiteral("工作簿中没有工作表"));
    return readSheet(0);
}

WorkbookTable WorkbookReader::readSheet(int index) const
{
    if (!m_handle)
        fail(QStringLiteral("文件未打开"));
    if (index < 0 || index >= m_sheets.size())
        fail(QStringLiteral("没有第%1个工作表").arg(index + 1));
    int rc = freexl_select_active_worksheet(m_handle, quint16(index));
    if (rc != FREEXL_OK)
        fail(freexlReason(rc));
    unsigned int rows = 0;
    unsigned short cols = 0;
    rc = freexl_worksheet_dimensions(m_handle, &rows, &cols);
    if (rc != FREEXL_OK)
        fail(freexlReason(rc));

    WorkbookTable t;
    t.sheetName = m_sheets.at(index);
    QVector<QVector<WorkbookCell>> all;
    all.reserve(int(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        QVector<WorkbookCell> row(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(m_handle, r, c, &v);
            if (rc != FREEXL_OK)
                fail(freexlReason(rc));
            WorkbookCell& cell = row[c];
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.type = WorkbookCell::Integer;
                cell.value = qint64(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                if (std::isfinite(v.value.double_value) && std::floor(v.value.double_value) == v.value.double_value
                    && std::fabs(v.value.double_value) < 9.0e15) {
                    cell.type = WorkbookCell::Integer;
                    cell.value = qint64(v.value.double_value);
                } else {
                    cell.type = WorkbookCell::Real;
                    cell.value = v.value.double_value;
                }
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: {
                const QString s = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                if (!s.isEmpty()) {
                    cell.type = WorkbookCell::Text;
                    cell.value = s;
                }
                break;
            }
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.type = WorkbookCell::Date;
                cell.value = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                break;
            default:
                break;
            }
        }
        all.append(row);
    }
    // Trailing rows with no value at all are formatting leftovers, not records.
    while (!all.isEmpty()) {
        bool blank = true;
        for (const WorkbookCell& c : all.last())
            blank = blank && c.isEmpty();
        if (!blank)
            break;
        all.removeLast();
    }
    if (all.isEmpty())
        return t;
    for (const WorkbookCell& c : all.first())
        t.titles << c.text();
    all.removeFirst();
    t.rows = std::move(all);
    return t;
}

} // namespace tp
