// Sound clips over QMediaPlayer: repeats are restarts of the same player,
// counted only from that player's own end notices.
#include "panels/sound_clip.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

SoundClip::SoundClip(const QString &file) : file(file) {}

SoundClip::~SoundClip() { stop(); }

void SoundClip::setRepeatCount(int count) { repeat = count <= 0 ? 1 : count; }

void SoundClip::setVolume(int volume) { level = qBound(0, volume, 100); }

bool SoundClip::play() {
    dropPlayer();
    const QString lower = file.toLower();
    if (!lower.endsWith(QLatin1String(".wav")) && !lower.endsWith(QLatin1String(".mp3")))
        return false;
    // The media service opens the file on this thread: a pipe or a device
    // under a sound's name would wait there for ever. A missing file is left
    // to the service, which reports it.
    const QFileInfo info(file);
    if (info.exists() && !info.isFile())
        return false;
    auto *candidate = new QMediaPlayer(this);
    if (candidate->availability() != QMultimedia::Available) {
        delete candidate;
        return false;
    }
    player = candidate;
    played = 0;
    // The lambdas name their player: a notice queued by a player that has
    // since been replaced is recognised and ignored.
    connect(candidate, &QMediaPlayer::mediaStatusChanged, this,
            [this, candidate](QMediaPlayer::MediaStatus status) { onStatusChanged(candidate, status); });
    connect(candidate, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [this, candidate](QMediaPlayer::Error) { onError(candidate); });
    candidate->setMedia(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    candidate->play();
    if (player != candidate || candidate->error() != QMediaPlayer::NoError) {
        dropPlayer();
        return false;
    }
    return true;
}

void SoundClip::stop() { dropPlayer(); }

bool SoundClip::isStopped() const { return player == nullptr; }

void SoundClip::onStatusChanged(QMediaPlayer *source, int status) {
    if (source != player)
        return;
    if (status == QMediaPlayer::InvalidMedia) {
        onError(source);
        return;
    }
    if (status != QMediaPlayer::EndOfMedia)
        return;
    ++played;
    if (played < repeat) {
        player->setPosition(0);
        player->play();
        return;
    }
    dropPlayer();
    Q_EMIT finished();
}

void SoundClip::onError(QMediaPlayer *source) {
    if (source != player)
        return;
    dropPlayer();
    Q_EMIT finished();
}

void SoundClip::dropPlayer() {
    if (!player)
        return;
    QMediaPlayer *old = player;
    player = nullptr;
    old->disconnect(this);
    old->stop();
    // Deleted later: this may run inside one of the player's own signals.
    old->deleteLater();
}
