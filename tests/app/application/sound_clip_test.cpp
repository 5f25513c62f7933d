#include <gtest/gtest.h>

#include <QDataStream>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/application/application_fixture.h"
#include "panels/sound_clip.h"

namespace {
// A tenth of a second of a quiet tone: 8 kHz, 8-bit mono PCM.
QByteArray shortWave() {
    const int rate = 8000, samples = rate / 10;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate) << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << quint32(samples);
    for (int i = 0; i < samples; ++i)
        out << quint8(128 + ((i / 8) % 2 ? 20 : -20));
    return data;
}

struct SoundFixture : ::testing::Test {
    QTemporaryDir folder;
    QString wave;
    void SetUp() override {
        wave = folder.path() + QLatin1String("/tone.wav");
        ASSERT_TRUE(writeTextFile(wave, shortWave()));
    }
    // Waits for the clip's end; false on time-out.
    static bool waitForEnd(SoundClip &clip, int timeout = 10000) {
        if (clip.isStopped())
            return true;
        QEventLoop loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        QObject::connect(&clip, &SoundClip::finished, &loop, &QEventLoop::quit);
        loop.exec();
        return clip.isStopped();
    }
};
}  // namespace

TEST_F(SoundFixture, OnlyWaveAndMp3NamesPlay) {
    struct Case {
        const char *name;
        bool plays;
    } cases[] = {{"/tone.WAV", true}, {"/tone.Mp3", true}, {"/tone.ogg", false}, {"/tone", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.path() + QLatin1String(c.name);
        ASSERT_TRUE(writeTextFile(path, shortWave()));
        SoundClip clip(path);
        EXPECT_EQ(clip.play(), c.plays);
        EXPECT_EQ(clip.isStopped(), !c.plays);
        clip.stop();
        EXPECT_TRUE(clip.isStopped());
    }
}

// A name that is no regular file (a pipe, a folder) is not handed to the
// media service: opening a pipe would wait for a writer and freeze the
// window. Such a sound is dropped at once, as one that cannot play.
TEST_F(SoundFixture, OnlyRegularFilesAreOpened) {
    const QString pipe = folder.path() + QLatin1String("/pipe.wav");
    ASSERT_EQ(0, mkfifo(QFile::encodeName(pipe).constData(), 0600));
    const QString directory = folder.path() + QLatin1String("/folder.mp3");
    ASSERT_TRUE(QDir().mkpath(directory));
    // Were the pipe opened for reading, this writer lets the test end
    // instead of hanging.
    std::atomic<bool> done(false);
    const QByteArray pipeName = QFile::encodeName(pipe);
    std::thread writer([&done, &pipeName] {
        while (!done) {
            const int fd = open(pipeName.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            std::this_thread::yield();
        }
    });
    for (const QString &path : {pipe, directory}) {
        SCOPED_TRACE(path.toStdString());
        SoundClip clip(path);
        EXPECT_FALSE(clip.play());
        EXPECT_TRUE(clip.isStopped());
    }
    done = true;
    writer.join();
}

TEST_F(SoundFixture, RepeatCountPlaysThatManyTimesThenStops) {
    struct Case {
        int repeat;
        int expected;
    } cases[] = {{0, 1}, {-4, 1}, {3, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repeat);
        SoundClip clip(wave);
        clip.setRepeatCount(c.repeat);
        EXPECT_EQ(clip.repeatCount(), c.expected);
        QSignalSpy ended(&clip, &SoundClip::finished);
        ASSERT_TRUE(clip.play());
        ASSERT_TRUE(waitForEnd(clip));
        EXPECT_EQ(clip.playCount(), c.expected);
        EXPECT_EQ(ended.count(), 1);
    }
}

TEST_F(SoundFixture, PlayingAgainRestartsWithoutTheOldEndNotice) {
    SoundClip clip(wave);
    clip.setRepeatCount(2);
    QSignalSpy ended(&clip, &SoundClip::finished);
    ASSERT_TRUE(clip.play());
    // Let the first run get under way, then restart it.
    QEventLoop loop;
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(clip.play());
    EXPECT_EQ(clip.playCount(), 0);
    ASSERT_TRUE(waitForEnd(clip));
    EXPECT_EQ(clip.playCount(), 2);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(SoundFixture, StopSilencesAtOnceAndVolumeIsKeptInRange) {
    SoundClip clip(wave);
    clip.stop();  // nothing to stop
    EXPECT_TRUE(clip.isStopped());
    clip.setRepeatCount(50);
    QSignalSpy ended(&clip, &SoundClip::finished);
    ASSERT_TRUE(clip.play());
    clip.stop();
    EXPECT_TRUE(clip.isStopped());
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ended.count(), 0);  // a stopped clip reports nothing later
    EXPECT_EQ(clip.playCount(), 0);
    struct Case {
        int set, kept;
    } volumes[] = {{-5, 0}, {0, 0}, {55, 55}, {100, 100}, {140, 100}};
    for (const Case &v : volumes) {
        clip.setVolume(v.set);
        EXPECT_EQ(clip.volume(), v.kept) << v.set;
    }
}

// A sound file that holds no sound (empty, text, noise) or that has gone
// since the script named it ends on its own, as a sound that played: the
// script's page goes on, and nothing waits for it.
TEST_F(SoundFixture, FilesThatHoldNoSoundEnd) {
    QByteArray noise(4000, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    struct Case {
        const char *name;
        QByteArray bytes;   // none: no file
    } cases[] = {
        {"/empty.wav", QByteArray("")},
        {"/text.wav", QByteArray("not a sound at all\n")},
        {"/noise.mp3", noise},
        {"/cut.wav", shortWave().left(30)},
        {"/gone.wav", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.path() + QLatin1String(c.name);
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(writeTextFile(path, c.bytes));
        }
        SoundClip clip(path);
        clip.setRepeatCount(3);
        clip.play();
        EXPECT_TRUE(waitForEnd(clip));
    }
}
