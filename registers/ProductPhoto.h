#pragma once
#include <QByteArray>
#include <QVariant>
#include <memory>

class DataSource;
class Query;
class TableCache;
class Transaction;

// The photo of the products register, kept out of the products cache: read through a
// small cache of its own (TBFoto over QFoto, one blob column FOTO) that the picture
// control shows, and written by its own statement (QAtualizaFoto).
//
// The photo of a new product is held until the product is saved, so that both reach the
// database in one transaction; a photo of a stored product is written at once.
class ProductPhoto {
public:
    ProductPhoto();
    ~ProductPhoto();

    DataSource *source() const { return m_source.get(); } // DSFoto, column FOTO

    // Reads the stored photo of a product (or shows the one held for it).
    void reload(const QVariant &product);
    // Writes a photo of a stored product now; false when the product is no longer stored.
    bool store(const QVariant &product, const QByteArray &bytes);
    // Holds a photo for a product being created and shows it.
    void hold(const QVariant &product, const QByteArray &bytes);
    bool holding() const { return !m_heldFor.isNull(); }
    void dropHeld();
    // Writes the held photo inside the caller's transaction; throws DataError when its
    // product is no longer stored. The photo stays held until dropHeld().
    void writeHeld(Transaction &t);

private:
    void showHeld();

    std::unique_ptr<Query> QFoto;
    std::unique_ptr<TableCache> TBFoto;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<Query> QAtualizaFoto;
    QVariant m_heldFor;
    QByteArray m_held;
};
