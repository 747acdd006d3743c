/*
 * Fetches a language-file text by key as a QString, falling back to caller text when the looked-up
 * text is empty.
 */
#include "UiText.h"

#include "Texts.h"

QString uiText(std::string_view key)
{
    return QString::fromStdString(loadText(key));
}

QString uiTextOr(std::string_view key, const QString& fallback)
{
    const QString text = uiText(key);
    return text.isEmpty() ? fallback : text;
}

QString uiTextOr(std::string_view key, const char* fallback)
{
    return uiTextOr(key, QString::fromUtf8(fallback));
}
