// zenvaro-demo-data: writes the demo data set that the fake service program
// serves: the provider's catalogue lists under DIR/provider.
//
//   zenvaro-demo-data [--size standard|large] DIR

#include "democatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Checks the command line, builds the whole catalogue in memory and only then writes it, so a bad
// call touches no file. Exits with 2 for a wrong size or folder count, 1 when writing fails and 0
// once the lists are written.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zenvaro-demo-data"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the demo data set of the fake service."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("standard, or large: 50,000 movies, 15,000 series and 20,000 live rows."),
        QStringLiteral("SIZE"), QStringLiteral("standard"));
    parser.addOption(sizeOption);
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The demo data set folder."));
    // Handles --help and unknown options by ending the process here, so the code below sees only
    // options that parsed.
    parser.process(app);

    const QString sizeName = parser.value(sizeOption);
    // The match is case-sensitive: "Large" gets the usage line, while leaving out --size yields
    // the default "standard" and passes.
    if (parser.positionalArguments().size() != 1
        || (sizeName != QLatin1String("standard") && sizeName != QLatin1String("large"))) {
        std::fprintf(stderr, "usage: zenvaro-demo-data [--size standard|large] DIR\n");
        return 2;
    }
    // Only the two accepted names get this far, so anything but "large" means standard.
    const DemoCatalogueSize size =
        sizeName == QLatin1String("large") ? DemoCatalogueSize::large() : DemoCatalogueSize::standard();
    const DemoCatalogue catalogue = makeDemoCatalogue(size);
    QString error;
    if (!writeDemoCatalogue(parser.positionalArguments().constFirst(), catalogue, &error)) {
        std::fprintf(stderr, "zenvaro-demo-data: %s\n", qPrintable(error));
        return 1;
    }
    // The casts make each count match %lld whatever integer type size() returns.
    std::printf("%lld movies, %lld series, %lld live rows\n", qlonglong(catalogue.vodStreams.size()),
                qlonglong(catalogue.series.size()), qlonglong(catalogue.liveStreams.size()));
    return 0;
}
