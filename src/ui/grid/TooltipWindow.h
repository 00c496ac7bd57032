#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QTextDocument;

namespace quillbox {

/// The hover preview of a grid cell: a borderless pale-yellow window above
/// the panel that shows a clipboard's text with its recognition note, or its
/// picture. It takes neither the focus nor the mouse.
class TooltipWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit TooltipWindow(QWidget *parent = nullptr);
    ~TooltipWindow() override;

    /// Shows \a text followed by \a note (on white) wrapped at \a maxWidth;
    /// answers the window's size for it.
    QSize setText(const QString &text, const QString &note, int maxWidth);
    /// Shows \a image; answers the window's size for it.
    QSize setImage(const QImage &image);

    /// What the window shows, for tests.
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString note() const;
    [[nodiscard]] QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// The text and its note, laid out as plain text (never markup).
    QTextDocument *m_document = nullptr;
    QString m_text;
    QString m_note;
    QLabel *m_imageView = nullptr;
    QImage m_image;
};

} // namespace quillbox
