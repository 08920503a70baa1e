/*
 * Runs a print job from the report key to paper or PDF. Imprimir wraps Imprimeix and turns an
 * Error or a standard exception into one message and a false result; false also stands for a
 * cancelled question or a report without rows. Imprimeix keeps a strict order: connection,
 * definition, filter answers, page rows, and only then the output device. The engine holds
 * references to the context and to the factory that made it, so both must outlive it.
 */
#include "reports/impressio/motor_informes.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/context.h"
#include "platform/computer_name.h"
#include "platform/error.h"
#include "reports/impressio/compositor_informe.h"
#include "reports/impressio/definicio_informe.h"
#include "reports/impressio/desti_impressio.h"
#include "reports/impressio/files_consulta.h"
#include "reports/impressio/preguntes_filtre.h"

namespace orvalda {
namespace {

// "Printer error", and the number of a job with nowhere to go.
constexpr long kErrorImpressora = 482;
constexpr long kSenseImpressora = 484;
constexpr int kResolucioPdf = 600;

bool MateixFitxer(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    // Canonical paths resolve links, so a link and its target match. Qt gives an empty canonical
    // path for a file that does not exist: if only b is missing the two differ, and if a is
    // missing the absolute paths are compared as written.
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    return !ca.isEmpty() ? ca == cb : fa.absoluteFilePath() == fb.absoluteFilePath();
}

class MotorInformes : public MotorImpressio {
public:
    MotorInformes(Context& context, const FabricaMotorInformes& fabrica) : context_(context), fabrica_(fabrica) {}

    bool Imprimir() override {
        try {
            return Imprimeix();
        } catch (const Error& error) {
            Mostra(error.numberAndDescription());
        } catch (const std::exception& error) {
            Mostra(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

private:
    Connection& Connexio() {
        // A job on the data file in use reads through the shared connection;
        // another file gets a connection of the engine's own.
        const ConnectionString demanada = ConnectionString::parse(CadenaConnexioBD);
        if (context_.Connexio.isOpen() && MateixFitxer(demanada.dataSource, context_.Connexio.dataFile()))
            return context_.Connexio;
        // Kept in a member because the reference returned is used until the job ends. A second job
        // on the same engine replaces the connection here, which ends any reference to the earlier
        // one.
        propia_.emplace();
        propia_->setClock(&context_.clock);
        propia_->open(CadenaConnexioBD);
        return *propia_;
    }

    bool Imprimeix() {
        Connection& connexio = Connexio();
        const DefinicioInforme definicio = LlegeixDefinicio(connexio, ClauInforme);

        RespostesFiltres respostes;
        // When the filters are not asked, respostes stays empty and adds no condition to any
        // query.
        if (Opcio2) {
            const auto preguntes = PreguntaFiltres(connexio, context_.dialogs, definicio, QString());
            if (!preguntes) return false;  // the user cancelled: nothing to tell
            respostes = *preguntes;
        }

        // Every row is read before anything is printed: a selection that is
        // refused or a query that fails leaves no page and no file.
        FilesConsulta pagina;
        // A definition without a query skips this block and prints with an empty pagina; only a
        // query that returns no rows stops the job.
        if (definicio.teConsulta()) {
            // Filtre1 carries no values, so a "?" inside it is refused, and a blank Filtre1 is
            // skipped. Only the answers filed under body 0 narrow this query; the compositor
            // receives the complete set.
            std::vector<Condicio> condicions{{Filtre1, {}}};
            for (const Condicio& c : respostes.condicionsCos(0)) condicions.push_back(c);
            pagina = LlegeixFiles(connexio, definicio.instruccioSql.toString(), condicions);
            if (pagina.files.empty()) {
                context_.dialogs.messageBox(
                    QStringLiteral("L'informe «%1» no té cap registre per imprimir.").arg(ClauInforme),
                    msg::OKOnly | msg::Information, QString());
                return false;
            }
        }

        // Read once, so the compositor and the PDF's name share the same moment.
        const QDateTime ara = context_.clock.now();
        CompositorInforme compositor({connexio, definicio, respostes, Filtre2, ara});
        const QString carpeta = CarpetaPdf(context_.settings);
        if (!carpeta.isEmpty()) {
            FitxerPdf fitxer(carpeta, ClauInforme, ara);
            {
                // The inner block ends the painter and destroys the writer before Publica() runs,
                // so what they still had to write is in the file when it is flushed and renamed.
                QPdfWriter pdf(&fitxer.dispositiu());
                pdf.setResolution(kResolucioPdf);
                pdf.setTitle(ClauInforme);
                pdf.setCreator(context_.programTitle);
                pdf.setPageSize(QPageSize(QPageSize::A4));
                pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
                QPainter pintor;
                if (!pintor.begin(&pdf)) throw Error(kErrorImpressora, QStringLiteral("No s'ha pogut començar el PDF."));
                // The PDF holds its copies one after another: with Opcio1 = 3 the report is drawn
                // three times, with a new page before the second and the third. The printer route
                // draws it once and leaves the repeats to setCopyCount.
                for (int copia = 0; copia < Copies(); ++copia) {
                    if (copia > 0) pdf.newPage();
                    compositor.Imprimeix(pintor, pdf, pagina);
                }
                pintor.end();
            }
            const QString cami = fitxer.Publica();
            // The callback is optional, and calling an empty std::function would throw.
            if (fabrica_.pdfDesat) fabrica_.pdfDesat(cami);
            return true;
        }

        const QString impressora =
            ImpressoraInforme(connexio, *context_.printers, fabrica_.ordinador, ClauInforme, definicio.impresora);
        if (impressora.isEmpty())
            throw Error(kSenseImpressora, QStringLiteral("No hi ha cap impressora instal·lada ni cap carpeta per als PDF."));
        QPrinter printer(QPrinterInfo::printerInfo(impressora), QPrinter::HighResolution);
        printer.setDocName(ClauInforme);
        printer.setCopyCount(Copies());
        printer.setFullPage(false);
        QPainter pintor;
        if (!pintor.begin(&printer))
            throw Error(kErrorImpressora, QStringLiteral("La impressora %1 no ha acceptat el treball.").arg(impressora));
        try {
            compositor.Imprimeix(pintor, printer, pagina);
        } catch (...) {
            // The abort has to come before end(), which would otherwise close the job normally and
            // let the pages drawn so far go to the printer.
            printer.abort();
            pintor.end();
            throw;
        }
        pintor.end();
        // Looked at after end(), since a failure may only show once the job has been closed.
        if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
            throw Error(kErrorImpressora, QStringLiteral("La impressora %1 ha fallat en imprimir.").arg(impressora));
        return true;
    }

    // 0 and -2 both give 1, so a job never runs without printing.
    int Copies() const { return Opcio1 < 1 ? 1 : Opcio1; }

    // Called from Imprimir's handlers. An exception leaving a noexcept function ends the program,
    // so a dialog that fails is swallowed here and Imprimir still returns false.
    void Mostra(const QString& error) noexcept {
        try {
            context_.dialogs.messageBox(
                QStringLiteral("No s'ha pogut imprimir l'informe «%1».\n\n%2").arg(ClauInforme, error),
                msg::OKOnly | msg::Critical, QString());
        } catch (...) {
            // Nothing is left to tell the user with; the caller goes on.
        }
    }

    Context& context_;
    // Read while printing, so a change to ordinador or pdfDesat made after NouMotor() still takes
    // effect.
    const FabricaMotorInformes& fabrica_;
    std::optional<Connection> propia_;
};

}  // namespace

FabricaMotorInformes::FabricaMotorInformes(Context& context) : ordinador(NomOrdinador()), context_(context) {}

std::unique_ptr<MotorImpressio> FabricaMotorInformes::NouMotor() {
    return std::make_unique<MotorInformes>(context_, *this);
}

}  // namespace orvalda
