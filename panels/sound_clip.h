// One sound that an action script plays: a .wav or .mp3 file, played a given
// number of times in a row through a QMediaPlayer. The Document keeps one clip
// per sound name and drops the clips that have stopped.
// Each play() makes a new player; the notices of a player that was replaced
// or stopped are never counted, so a new play cannot be ended by the end
// notice of the previous one.
#pragma once

#include <QObject>
#include <QString>

class QMediaPlayer;

class SoundClip : public QObject {
    Q_OBJECT
public:
    explicit SoundClip(const QString &file);
    ~SoundClip() override;

    QString fileName() const { return file; }
    int repeatCount() const { return repeat; }
    int volume() const { return level; }
    // How many times the file has played to its end since the last play().
    int playCount() const { return played; }

    // Values of 0 or less play once.
    void setRepeatCount(int count);
    // Kept with the clip, limited to 0..100; the output volume is not changed.
    void setVolume(int volume);
    // Starts playing from the beginning; false (and no player) for a name
    // that does not end in .wav or .mp3, that names something other than a
    // regular file (a pipe, a device, a folder), or when no media service is
    // there.
    bool play();
    void stop();
    bool isStopped() const;

Q_SIGNALS:
    // The last repeat ended, or playback failed.
    void finished();

private:
    void onStatusChanged(QMediaPlayer *source, int status);
    void onError(QMediaPlayer *source);
    void dropPlayer();

    QString file;
    int repeat = 1;
    int level = 100;
    int played = 0;
    QMediaPlayer *player = nullptr;
};
