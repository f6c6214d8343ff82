#include "cliio.h"

#include <QTextStream>

namespace kv::cli {

qint16 CliIO::MyDialogBox(const MessageBoxRequest& request)
{
    m_shown.append({request.message, request.explanation});
    m_err << request.message << '\n';
    if (!request.explanation.isEmpty())
        m_err << request.explanation << '\n';
    m_err << '\n';
    m_err.flush();
    return DialogAction;
}

void CliIO::internalError(const QString& text)
{
    m_err << text << '\n' << '\n';
    m_err.flush();
}

} // namespace kv::cli
