#pragma once

#include "RunningProgramSeed.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VXPrefs.h"
#include "ui/encryption/EncryptionDialogs.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quillbox::test {

/// Preferences that save clipboards and an empty store, as an earlier run
/// leaves them.
inline void seedSavingStore(const Paths &paths)
{
    ASSERT_NO_FATAL_FAILURE(
        writePreferences(paths, [](VXPrefs &prefs) { prefs.setBool(true, QString(PreferenceKeys::saveClipboards)); }));
    seedNewStore(paths);
}

/// Answers the password panels with what the test put in, and records what
/// the user would have seen.
class ScriptedEncryptionDialogs final : public EncryptionDialogs
{
public:
    void askNewPassword(std::function<void(std::optional<QString>)> entered) override
    {
        asked.append(QStringLiteral("new password"));
        entered(newPassword);
    }
    void askPasswordChange(std::function<void(std::optional<PasswordChange>)> entered) override
    {
        asked.append(QStringLiteral("password change"));
        entered(change);
    }
    void setOperationName(const QString &name) override { operations.append(name); }
    void setLabel(const QString &text) override { labels.append(text); }
    void setProgressIndicatorMaxValue(int value) override { maxValue = value; }
    void setProgressIndicatorValue(int value) override { value_ = value; }
    void promptWith(const QString &message) override { prompts.append(message); }
    void askToProceed(const QString &message, const QString &proceed, std::function<void(bool)> answered) override
    {
        asked.append(proceed + QLatin1Char('\n') + message);
        answered(proceedAnswer);
    }

    std::optional<QString> newPassword;
    bool proceedAnswer = true; ///< what askToProceed() answers
    std::optional<PasswordChange> change;
    QStringList asked, operations, labels, prompts;
    int maxValue = -1;
    int value_ = -1;
};

} // namespace quillbox::test
