// The start-up floor: a Qt Widgets hello world, one window of the given size (620 x 634 unless
// told) with one line of text, shown at once.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int width = argc > 2 ? std::atoi(argv[1]) : 620, height = argc > 2 ? std::atoi(argv[2]) : 634;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Hello"));
  window.setFixedSize(width, height);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Hello, world")));
  window.show();
  return app.exec();
}
