// The main database that the readers' tests read, replacing what it held: a few articles linked and
// unlinked, with and without Content rows, in every kind of list.
#pragma once

// Articles:
//   101 Links 1, news, rubric 5, theme 7, with pagers and themes
//   102 Links 2, news, rubric 5, theme 7, issue 20, NeedUpdate 1, NULL
//       Author and StatPage, no pagers or themes
//   103 Links 0 (in the news, rubrics 5 and 6): listed nowhere
//   104 Links -1 (in the news and theme 7): listed nowhere
//   105 Links 1 but no Content row (in the news and issue 20)
//   106 Links 1, rubric 5 first, issue 20
inline const char kReaderSeed[] = R"sql(
DELETE FROM Article; DELETE FROM Content; DELETE FROM News; DELETE FROM RubricList;
DELETE FROM Rubrics; DELETE FROM ThemeList; DELETE FROM Theme; DELETE FROM IssuesList; DELETE FROM Issues;
DELETE FROM GalleryList; DELETE FROM Gallery; DELETE FROM Pagers; DELETE FROM DocThemes; DELETE FROM StatPages;
INSERT INTO StatPages (ID, News, Rubrics, Themes, Issues, Gall) VALUES (1, 11, 12, NULL, 14, 15);

INSERT INTO Article (Base_Id, TimeSt, Date, Author, NeedUpdate, StatPage, Rubric, Links) VALUES
  (101, '7', '2011-03-05T10:20:00', 'Автор', 0, 31, 4, 1),
  (102, '8', '2011-03-06T00:00:00', NULL, 1, NULL, 5, 2),
  (103, '9', '2011-03-07T08:00:00', 'X', 1, 33, 6, 0),
  (104, '1', '2011-03-08T09:15:00', 'Y', 0, 34, 7, -1),
  (105, '2', '2011-03-09T12:00:00', 'Z', 1, 35, 8, 1),
  (106, '3', '2011-02-01T12:00:00', 'W', 0, 36, 9, 1);

INSERT INTO Content (Base_Id, ShortDesc, Title, Subtitle, GallID, URL_Thumb, URL_Inner, PhotoOwner, PhotoCount) VALUES
  (101, 'Лид', 'It&quote;s &quot;news&quot;', 'Sub &mdash; title', 70, 'http://t/101.jpg', 'http://i/101.jpg', 'Фото', 12),
  (102, 'Lead 102', 'Второй', NULL, NULL, 'http://t/102.jpg', NULL, NULL, NULL),
  (103, 'Lead 103', 'Unlinked', '', 0, '', '', '', 0),
  (104, 'Lead 104', 'Below zero', '', 0, '', '', '', 0),
  (106, 'Lead 106', 'Old', 'Sixth', 0, 'http://t/106.jpg', '', '', 0);

INSERT INTO News (Base_Id, Rubric_Id) VALUES (101, 4), (102, 5), (103, 6), (104, 7), (105, 8);

INSERT INTO RubricList (ID, Rub_Name, nOrder, StatPage, ImgURL, ImgPath, ImgTimestamp, toDelete) VALUES
  (5, 'Политика', 2, 50, 'http://r/5.png', NULL, '17', 0),
  (6, 'Пусто', 1, 60, NULL, NULL, NULL, 0);
INSERT INTO Rubrics (Base_Id, Rubric_ID, nOrder) VALUES (102, 5, 2), (106, 5, 0), (101, 5, 1), (103, 5, 3), (103, 6, 0);

INSERT INTO ThemeList (ID, Theme_Name, Rubric_ID, Timestamp, toDelete, StatPage, nOrder) VALUES
  (7, 'Тема &quot;года&quot;', 5, '44', 0, 70, 1),
  (8, 'Скрытая', 6, '45', 0, 80, -1),
  (9, 'Первая', 4, NULL, 0, 90, 0);
INSERT INTO Theme (Base_Id, Theme_ID, nOrder) VALUES (102, 7, 1), (101, 7, 0), (104, 7, 2);

INSERT INTO IssuesList (ID, Number, DatePub, Publ_ID, szName, ImgURL, ImgPath, ImgTimestamp, toDelete, StatPage, nOrder) VALUES
  (20, 12, '2011-03-01', 3, 'Журнал', 'http://c/20.jpg', 'c20', NULL, 0, 200, 1),
  (21, 13, NULL, 3, NULL, NULL, NULL, NULL, 0, 210, 0);
INSERT INTO Issues (Base_Id, Issue_ID, nOrder) VALUES (106, 20, 1), (105, 20, 0), (102, 20, 2);

INSERT INTO GalleryList (GallId, LastChangeID, StatPage, URL_BigPic, URL_Thumb, Comment, Name, DateOut, Count, nOrder) VALUES
  (70, '5', 700, 'http://g/70b.jpg', 'http://g/70t.jpg', 'Комментарий', 'Галерея', '2011-03-05', 12, 1),
  (71, '6', NULL, NULL, NULL, NULL, 'Вторая', NULL, NULL, 0);
INSERT INTO Gallery (GallId, nOrder, Owner, Comment, URL_BigPic, URL_Thumb, toDelete) VALUES
  (70, 2, 'B', 'c2', 'http://g/b2.jpg', 'http://g/t2.jpg', 0),
  (70, 1, 'А&quote;', NULL, 'http://g/b1.jpg', 'http://g/t1.jpg', 0),
  (71, 0, 'C', 'c3', 'http://g/b3.jpg', 'http://g/t3.jpg', 0);

INSERT INTO Pagers (Article_ID, Pager, nOrder) VALUES (101, 102, 2), (101, 106, 1), (106, 101, 0);
INSERT INTO DocThemes (Article_ID, Theme_ID, ThemeName, Ribric_ID) VALUES (101, 7, 'Тема', 5), (101, 9, 'Первая', 4);
)sql";
