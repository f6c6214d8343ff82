/*
 * Loads the program's sound clips from the resources and plays them. SoundBank::item reads a clip
 * on first request, takes its length from the WAV header and wraps it in an EffectSound; PlayT
 * passes that item to the shared limiter. The length bounds everything that follows: how long a
 * sound counts as playing, how long a waiting call blocks and when a copy is deleted. The free
 * functions at the end are shortcuts to the bank's items.
 */
#include "sounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Length of a PCM WAV clip, from its header: without an audio device a sound effect says it plays
// for ever, so every wait is bounded by the clip itself.
qint64 wavDurationMs(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return 0;
    quint32 byteRate = 0;
    qsizetype pos = 12;
    while (pos + 8 <= wav.size()) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        if (id == "fmt " && pos + 16 <= wav.size())
            byteRate = qFromLittleEndian<quint32>(wav.constData() + pos + 8 + 8);
        // The byte rate must have been read from an earlier "fmt " chunk. For example, 88200 bytes
        // of data at 176400 bytes per second last 500 ms.
        if (id == "data" && byteRate > 0)
            return qint64(size) * 1000 / byteRate;
        // Skips the 8-byte chunk header, the body and the pad byte after an odd-sized body: a size
        // of 5 advances by 14.
        pos += 8 + size + (size & 1);
    }
    return 0;
}

class EffectSound final : public SoundItem
{
public:
    EffectSound(QUrl source, qint64 durationMs)
        : m_source(std::move(source)), m_durationMs(durationMs)
    {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(m_source);
    }

    bool isPlaying() const override
    {
        // The clock is invalid until the first play(), and it overrules an effect that still
        // claims to play once the clip's length and the margin have passed.
        return m_clock.isValid() && m_effect->isPlaying()
               && m_clock.elapsed() < m_durationMs + Margin;
    }

    bool play(bool wait) override
    {
        m_effect->play();
        m_clock.start();
        if (wait)
            waitFor(m_durationMs);
        return m_effect->status() != QSoundEffect::Error;
    }

    bool playCopy(bool wait) override
    {
        // A copy lives for the clip's length and then goes away by itself.
        auto* copy = new QSoundEffect(QCoreApplication::instance());
        copy->setSource(m_source);
        copy->play();
        // The copy does not touch m_clock, so isPlaying() tells nothing about copies. The timer
        // needs a running event loop to delete it; otherwise its parent, the application object,
        // does.
        QTimer::singleShot(m_durationMs + Margin, copy, &QObject::deleteLater);
        if (wait)
            waitFor(m_durationMs);
        return copy->status() != QSoundEffect::Error;
    }

private:
    static constexpr qint64 Margin = 250;

    // Polls until the clip's time is over, without taking user input meanwhile.
    static void waitFor(qint64 durationMs)
    {
        // A 500 ms clip holds the caller for about 750 ms. Timers and repaints still run
        // meanwhile, so other code can be entered during the wait.
        const QDeadlineTimer deadline(durationMs + Margin);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }

    QUrl m_source;
    qint64 m_durationMs;
    std::unique_ptr<QSoundEffect> m_effect;
    QElapsedTimer m_clock;
};

} // namespace

SoundBank& SoundBank::instance()
{
    static SoundBank bank;
    return bank;
}

SoundBank::SoundBank()
{
    // The sounds must go before the application object does.
    qAddPostRoutine(&SoundBank::releaseAll);
}

void SoundBank::releaseAll()
{
    // The bank is a static that outlives the application object, so its effects are dropped here
    // and not in its destructor.
    instance().m_items.clear();
}

QString SoundBank::fileName(Sound sound)
{
    switch (sound) {
    case Sound::Whit:
        return u"Whit.wav"_s;
    case Sound::Glass_t:
        return u"Glass_t.wav"_s;
    case Sound::Agrafeuse_t:
        return u"Agrafeuse_t.wav"_s;
    case Sound::Bip:
        return u"Bip.wav"_s;
    case Sound::Diapo_c:
        return u"Diapo_c.wav"_s;
    }
    return {};
}

SoundItem* SoundBank::item(Sound sound)
{
    const int key = static_cast<int>(sound);
    const auto found = m_items.constFind(key);
    if (found != m_items.constEnd())
        return found->get();
    std::shared_ptr<SoundItem> loaded;
    QFile file(u":/sounds/"_s + fileName(sound));
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 duration = wavDurationMs(file.readAll());
        // A clip whose length cannot be read counts as not loaded, because no wait on it could be
        // bounded.
        if (duration > 0)
            loaded =
                std::make_shared<EffectSound>(QUrl(u"qrc:/sounds/"_s + fileName(sound)), duration);
    }
    m_items.insert(key, loaded);
    // The bank keeps ownership; the pointer is good until releaseAll clears the items.
    return loaded.get();
}

void SoundBank::PlayT(Sound sound, bool wait)
{
    m_limiter.PlayT(item(sound), wait);
}

SoundItem* Whit()
{
    return SoundBank::instance().item(Sound::Whit);
}
SoundItem* Glass_t()
{
    return SoundBank::instance().item(Sound::Glass_t);
}
SoundItem* Agrafeuse_t()
{
    return SoundBank::instance().item(Sound::Agrafeuse_t);
}
SoundItem* Bip()
{
    return SoundBank::instance().item(Sound::Bip);
}
SoundItem* Diapo_c()
{
    return SoundBank::instance().item(Sound::Diapo_c);
}

} // namespace kv
