#include "pk/dataconn/DBLogin.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace pk::dataconn {

TFrmDBLogin* FrmDBLogin = nullptr;

TFrmDBLogin::TFrmDBLogin(QWidget* owner, const QString& user, const QString& password, const QString& role)
    : QDialog(owner) {
  setObjectName(QStringLiteral("FrmDBLogin"));
  setWindowTitle(QStringLiteral("Login do Banco de dados"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* picture = new QLabel(this);
  QIcon icon = QIcon::fromTheme(QStringLiteral("dialog-password"));
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
  picture->setPixmap(icon.pixmap(48, 48));
  picture->setFixedSize(48, 48);

  auto* title = new QLabel(QStringLiteral("Login do banco de dados"), this);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  title->setFont(bold);
  auto* text = new QLabel(QStringLiteral("O sistema não conseguiu efetuar o login do banco de dados. Por favor "
                                         "informe o nome de usuário e a senha do SGDB."),
                          this);
  text->setWordWrap(true);

  Edit1 = new QLineEdit(user, this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(password, this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setEchoMode(QLineEdit::Password);
  Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
  Edit3 = new QLineEdit(role, this);
  Edit3->setObjectName(QStringLiteral("Edit3"));

  Button1 = new QPushButton(QStringLiteral("&OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("&Cancelar"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  auto* head = new QHBoxLayout;
  head->addWidget(picture, 0, Qt::AlignTop);
  auto* headText = new QVBoxLayout;
  headText->addWidget(title);
  headText->addWidget(text);
  head->addLayout(headText, 1);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Nome de Usuário:"), this), 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Senha:"), this), 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Role:"), this), 2, 0);
  grid->addWidget(Edit3, 2, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, Button1);
  setTabOrder(Button1, Button2);
  Edit1->setFocus();

  resize(378, 209);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  FrmDBLogin = this;
}

TFrmDBLogin::~TFrmDBLogin() {
  if (FrmDBLogin == this) FrmDBLogin = nullptr;
}

void TFrmDBLogin::Button1Click() { done(QDialog::Accepted); }

void TFrmDBLogin::Button2Click() { reject(); }

}  // namespace pk::dataconn
