<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>AboutBox</name>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Калькулятор светодиодов.</source>
        <translation>LED calculator.</translation>
    </message>
    <message>
        <source>© Авторы Quarvel. Программа распространяется свободно, без каких-либо гарантий.</source>
        <translation>© The Quarvel authors. The program is distributed freely, without any warranty.</translation>
    </message>
</context>
<context>
    <name>AddToGraphsForm</name>
    <message>
        <source>Добавить диод(ы)</source>
        <translation>Add LED(s)</translation>
    </message>
    <message>
        <source>Количество параллельно включенных светодиодов</source>
        <translation>Number of LEDs connected in parallel</translation>
    </message>
    <message>
        <source>Имя, под которым они будут показаны на графике</source>
        <translation>The name they are shown under on the chart</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>кол-во</source>
        <translation>count</translation>
    </message>
    <message>
        <source>под именем</source>
        <translation>named</translation>
    </message>
    <message>
        <source>(параллельно)</source>
        <translation>(in parallel)</translation>
    </message>
</context>
<context>
    <name>ChartDataMenu</name>
    <message>
        <source>Все файлы (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Не удалось записать файл &quot;%1&quot;: %2</source>
        <translation>Could not write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Копировать данные</source>
        <translation>Copy data</translation>
    </message>
    <message>
        <source>Сохранить данные в CSV...</source>
        <translation>Save data as CSV...</translation>
    </message>
</context>
<context>
    <name>ChartPicture</name>
    <message>
        <source>Не удалось сохранить картинку &quot;%1&quot;: по расширению файла не понять формат (годятся .png, .jpg, .jpeg, .bmp и .gif)</source>
        <translation>Could not save the picture &quot;%1&quot;: the file extension names no known format (.png, .jpg, .jpeg, .bmp and .gif will do)</translation>
    </message>
    <message>
        <source>Не удалось сохранить картинку &quot;%1&quot;: %2 × %3 точек — слишком много для этого формата (не больше %4 по каждой стороне); годится PNG или BMP</source>
        <translation>Could not save the picture &quot;%1&quot;: %2 × %3 pixels is too many for this format (at most %4 on each side); PNG or BMP will do</translation>
    </message>
    <message>
        <source>Не удалось сохранить картинку &quot;%1&quot;: не хватило памяти для %2 × %3 точек</source>
        <translation>Could not save the picture &quot;%1&quot;: not enough memory for %2 × %3 pixels</translation>
    </message>
    <message>
        <source>Все файлы (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
</context>
<context>
    <name>ConditionsTree</name>
    <message>
        <source>Тэг</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Тэги группы </source>
        <translation>Tags of the group </translation>
    </message>
    <message>
        <source>Прочие тэги</source>
        <translation>Other tags</translation>
    </message>
</context>
<context>
    <name>ConditionsTreeControl</name>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Удалить выбранное условие?</source>
        <translation>Delete the selected condition?</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Удалить все дочерние условия?</source>
        <translation>Delete all child conditions?</translation>
    </message>
    <message>
        <source>Удалить ВСЕ условия?</source>
        <translation>Delete ALL conditions?</translation>
    </message>
    <message>
        <source>Файлы %1 (*.%1)</source>
        <translation>%1 files (*.%1)</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Редактировать</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Инвертировать (НЕ)</source>
        <translation>Invert (NOT)</translation>
    </message>
    <message>
        <source>Загрузка и сохранение</source>
        <translation>Loading and saving</translation>
    </message>
    <message>
        <source>Загрузить...</source>
        <translation>Load...</translation>
    </message>
    <message>
        <source>Сохранить...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Загрузить</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>EffRatingChart</name>
    <message>
        <source>Рейтинг по эффективности</source>
        <translation>Rating by efficacy</translation>
    </message>
    <message>
        <source>Рейтинг светодиодов по эффективности<byte value="xd"/> (лучший бин, максимальный ток, 25&apos;C)</source>
        <translation>LED rating by efficacy<byte value="xd"/> (best bin, maximum current, 25&apos;C)</translation>
    </message>
    <message>
        <source>Светоотдача, лм/Вт</source>
        <translation>Efficacy, lm/W</translation>
    </message>
</context>
<context>
    <name>FluxRatingChart</name>
    <message>
        <source>Рейтинг по световому потоку</source>
        <translation>Rating by luminous flux</translation>
    </message>
    <message>
        <source>Рейтинг светодиодов по световому потоку<byte value="xd"/> (лучший бин, 25&apos;C)</source>
        <translation>LED rating by luminous flux<byte value="xd"/> (best bin, 25&apos;C)</translation>
    </message>
    <message>
        <source>Световой поток, люмен</source>
        <translation>Luminous flux, lumen</translation>
    </message>
    <message>
        <source>Мощность (условная градация)</source>
        <translation>Power (nominal class)</translation>
    </message>
    <message>
        <source>любая</source>
        <translation>any</translation>
    </message>
</context>
<context>
    <name>FluxVsPowerChart</name>
    <message>
        <source>Световой поток и мощность</source>
        <translation>Luminous flux and power</translation>
    </message>
    <message>
        <source>Распределение светодиодов по мощности и световому потоку<byte value="xd"/> (максимальный ток, лучший бин, 25&apos;C)</source>
        <translation>LEDs by power and luminous flux<byte value="xd"/> (maximum current, best bin, 25&apos;C)</translation>
    </message>
    <message>
        <source>Потребляемая мощность, Вт</source>
        <translation>Power consumed, W</translation>
    </message>
    <message>
        <source>Световой поток, люмен</source>
        <translation>Luminous flux, lumen</translation>
    </message>
</context>
<context>
    <name>Graphs2Form</name>
    <message>
        <source>Графики</source>
        <translation>Charts</translation>
    </message>
    <message>
        <source>Выбор графика</source>
        <translation>Chart choice</translation>
    </message>
    <message>
        <source>Сохранить как картинку</source>
        <translation>Save as picture</translation>
    </message>
</context>
<context>
    <name>Graphs2Model</name>
    <message>
        <source>Яркость от тока, %</source>
        <translation>Brightness vs current, %</translation>
    </message>
    <message>
        <source>Яркость от тока, лм (с учетом T)</source>
        <translation>Brightness vs current, lm (with T)</translation>
    </message>
    <message>
        <source>Эффективность, лм/Вт от тока (с учетом T)</source>
        <translation>Efficacy, lm/W vs current (with T)</translation>
    </message>
    <message>
        <source>Эффективность, лм/Вт от мощности (с учетом T)</source>
        <translation>Efficacy, lm/W vs power (with T)</translation>
    </message>
    <message>
        <source>Яркость от температуры, %</source>
        <translation>Brightness vs temperature, %</translation>
    </message>
    <message>
        <source>ВАХ</source>
        <translation>I-V curve</translation>
    </message>
    <message>
        <source>Распределение потока</source>
        <translation>Flux distribution</translation>
    </message>
    <message>
        <source>Относительный поток</source>
        <translation>Relative flux</translation>
    </message>
    <message>
        <source>Ток, мА</source>
        <translation>Current, mA</translation>
    </message>
    <message>
        <source>Поток, %</source>
        <translation>Flux, %</translation>
    </message>
    <message>
        <source>Световой поток</source>
        <translation>Luminous flux</translation>
    </message>
    <message>
        <source>Поток, </source>
        <translation>Flux, </translation>
    </message>
    <message>
        <source>Эффективность</source>
        <translation>Efficacy</translation>
    </message>
    <message>
        <source>Мощность, Вт</source>
        <translation>Power, W</translation>
    </message>
    <message>
        <source>Эффективность, </source>
        <translation>Efficacy, </translation>
    </message>
    <message>
        <source>/Вт</source>
        <translation>/W</translation>
    </message>
    <message>
        <source>Влияние температуры</source>
        <translation>Temperature influence</translation>
    </message>
    <message>
        <source>Температура, град. Цельсия</source>
        <translation>Temperature, degrees Celsius</translation>
    </message>
    <message>
        <source>Напряжение, В</source>
        <translation>Voltage, V</translation>
    </message>
    <message>
        <source>Распределение света</source>
        <translation>Light distribution</translation>
    </message>
    <message>
        <source>Угол, градусы</source>
        <translation>Angle, degrees</translation>
    </message>
</context>
<context>
    <name>GraphsForm</name>
    <message>
        <source>Добавить выбранный</source>
        <translation>Add selected</translation>
    </message>
    <message>
        <source>Добавление на график выбранного светодиода</source>
        <translation>Add the selected LED to the chart</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Удалить все светодиоды с графика</source>
        <translation>Remove all LEDs from the chart</translation>
    </message>
    <message>
        <source>Сохранить как картинку</source>
        <translation>Save as picture</translation>
    </message>
    <message>
        <source>По оси Y</source>
        <translation>Y axis</translation>
    </message>
    <message>
        <source>по оси X</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Удалить все светодиоды с графика?</source>
        <translation>Remove all LEDs from the chart?</translation>
    </message>
</context>
<context>
    <name>GraphsModel</name>
    <message>
        <source>Световой поток, лм(?)</source>
        <translation>Luminous flux, lm(?)</translation>
    </message>
    <message>
        <source>Светоотдача, лм(?)/Вт</source>
        <translation>Efficacy, lm(?)/W</translation>
    </message>
    <message>
        <source>Потребляемая мощность, Вт</source>
        <translation>Power consumed, W</translation>
    </message>
    <message>
        <source>Падение напряжения, В</source>
        <translation>Voltage drop, V</translation>
    </message>
    <message>
        <source>Ток, мА</source>
        <translation>Current, mA</translation>
    </message>
    <message>
        <source>Напряжение на диоде, В</source>
        <translation>Voltage across the LED, V</translation>
    </message>
    <message>
        <source>Добавить диод(ы) </source>
        <translation>Add LED(s) </translation>
    </message>
</context>
<context>
    <name>IAmDatasheet</name>
    <message>
        <source>Сам себе даташит</source>
        <translation>My own datasheet</translation>
    </message>
    <message>
        <source>Базовый поток (при 100%)</source>
        <translation>Base flux (at 100%)</translation>
    </message>
    <message>
        <source>Относительный поток, %</source>
        <translation>Relative flux, %</translation>
    </message>
    <message>
        <source>Температурный к-т</source>
        <translation>Temperature factor</translation>
    </message>
    <message>
        <source>при t, °C</source>
        <translation>at t, °C</translation>
    </message>
    <message>
        <source>Температура, °C: к-т по кривой зависимости потока от температуры</source>
        <translation>Temperature, °C: the factor from the flux-temperature curve</translation>
    </message>
</context>
<context>
    <name>LedCheckForm</name>
    <message>
        <source>Контрольные параметры</source>
        <translation>Data check</translation>
    </message>
</context>
<context>
    <name>LedClassApp</name>
    <message>
        <source>БЕЗ ЗАМЕЧАНИЙ</source>
        <translation>NO REMARKS</translation>
    </message>
    <message>
        <source>Иконки</source>
        <translation>Icons</translation>
    </message>
    <message>
        <source>ЗАДАНЫ ОБЕ иконки</source>
        <translation>BOTH icons SET</translation>
    </message>
    <message>
        <source>ЗАДАНА ТОЛЬКО JPEG-иконка</source>
        <translation>ONLY the JPEG icon SET</translation>
    </message>
    <message>
        <source>ЗАДАНА PNG-иконка</source>
        <translation>PNG icon SET</translation>
    </message>
    <message>
        <source>НЕ ЗАДАНЫ иконки!</source>
        <translation>NO icons SET!</translation>
    </message>
    <message>
        <source>ПУСТОЙ PICTURE</source>
        <translation>EMPTY PICTURE</translation>
    </message>
    <message>
        <source>ОШИБКА загрузки picture: </source>
        <translation>ERROR loading picture: </translation>
    </message>
    <message>
        <source>ПУСТОЙ PNG</source>
        <translation>EMPTY PNG</translation>
    </message>
    <message>
        <source>ОШИБКА загрузки PNG: </source>
        <translation>ERROR loading PNG: </translation>
    </message>
    <message>
        <source>Яркостные бины</source>
        <translation>Brightness bins</translation>
    </message>
    <message>
        <source>ОТСУТСТВУЮТ</source>
        <translation>NONE</translation>
    </message>
    <message>
        <source>ЕДИНСТВЕННЫЙ</source>
        <translation>ONLY ONE</translation>
    </message>
    <message>
        <source>МИНИМУМ ЯРКОСТИ меньше или равен нулю</source>
        <translation>BRIGHTNESS MINIMUM is zero or less</translation>
    </message>
    <message>
        <source>СОВПАДАЮТ минимум и максимум яркости</source>
        <translation>brightness minimum and maximum are EQUAL</translation>
    </message>
    <message>
        <source>СТРАННОЕ СООТНОШЕНИЕ минимума и максимума - слишком большое: </source>
        <translation>ODD RATIO of maximum to minimum - too large: </translation>
    </message>
    <message>
        <source>ЗНАЧЕНИЯ - БЕЗ ЗАМЕЧАНИЙ</source>
        <translation>VALUES - NO REMARKS</translation>
    </message>
    <message>
        <source>ПУСТОЙ идентификатор бина!</source>
        <translation>EMPTY bin identifier!</translation>
    </message>
    <message>
        <source>ДУБЛИРОВАНИЕ идентификаторов бинов!</source>
        <translation>DUPLICATE bin identifiers!</translation>
    </message>
    <message>
        <source>ИМЕНОВАНИЕ - БЕЗ ЗАМЕЧАНИЙ</source>
        <translation>NAMING - NO REMARKS</translation>
    </message>
    <message>
        <source>Группы</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>НИ ОДНОЙ</source>
        <translation>NONE</translation>
    </message>
    <message>
        <source>ОДНА: </source>
        <translation>ONE: </translation>
    </message>
    <message>
        <source>НЕСКОЛЬКО: </source>
        <translation>SEVERAL: </translation>
    </message>
    <message>
        <source>F(I): Поток от тока</source>
        <translation>F(I): Flux vs current</translation>
    </message>
    <message>
        <source>НЕ ОПРЕДЕЛЕН</source>
        <translation>NOT DEFINED</translation>
    </message>
    <message>
        <source>ЛИНЕЕН</source>
        <translation>LINEAR</translation>
    </message>
    <message>
        <source>ОПРЕДЕЛЕН</source>
        <translation>DEFINED</translation>
    </message>
    <message>
        <source>МИНИМУМ - </source>
        <translation>MINIMUM - </translation>
    </message>
    <message>
        <source>ОТРИЦАТЕЛЬНЫЙ</source>
        <translation>NEGATIVE</translation>
    </message>
    <message>
        <source>МАКСИМУМ - </source>
        <translation>MAXIMUM - </translation>
    </message>
    <message>
        <source>МАЛ: </source>
        <translation>SMALL: </translation>
    </message>
    <message>
        <source>ВЕЛИК: </source>
        <translation>LARGE: </translation>
    </message>
    <message>
        <source>НОМИНАЛ - </source>
        <translation>NOMINAL - </translation>
    </message>
    <message>
        <source>СТАНДАРТНЫЙ</source>
        <translation>STANDARD</translation>
    </message>
    <message>
        <source>НЕСТАНДАРТНЫЙ: </source>
        <translation>NON-STANDARD: </translation>
    </message>
    <message>
        <source>ПРОИЗВОДНЫЕ: </source>
        <translation>DERIVATIVES: </translation>
    </message>
    <message>
        <source>ПЕРВАЯ ОТРИЦАТЕЛЬНА</source>
        <translation>FIRST NEGATIVE</translation>
    </message>
    <message>
        <source>ВТОРАЯ ПОЛОЖИТЕЛЬНА</source>
        <translation>SECOND POSITIVE</translation>
    </message>
    <message>
        <source>F(T): Поток от температуры</source>
        <translation>F(T): Flux vs temperature</translation>
    </message>
    <message>
        <source>ПЕРВАЯ ПОЛОЖИТЕЛЬНА</source>
        <translation>FIRST POSITIVE</translation>
    </message>
    <message>
        <source>НЕ ОПРЕДЕЛЕНА</source>
        <translation>NOT DEFINED</translation>
    </message>
    <message>
        <source>ЛИНЕЙНА</source>
        <translation>LINEAR</translation>
    </message>
    <message>
        <source>ОПРЕДЕЛЕНА</source>
        <translation>DEFINED</translation>
    </message>
    <message>
        <source>I(U): ВАХ</source>
        <translation>I(U): I-V curve</translation>
    </message>
    <message>
        <source>ВТОРАЯ ОТРИЦАТЕЛЬНА</source>
        <translation>SECOND NEGATIVE</translation>
    </message>
    <message>
        <source>U(T): Температурная зависимость напряжения</source>
        <translation>U(T): Voltage vs temperature</translation>
    </message>
    <message>
        <source>НЕ ЗАДАНА</source>
        <translation>NOT SET</translation>
    </message>
    <message>
        <source>ЗАДАНА КОЭФФИЦИЕНТОМ</source>
        <translation>SET BY A COEFFICIENT</translation>
    </message>
    <message>
        <source>СТРАННОЕ ЗНАЧЕНИЕ (ожидается меньше нуля): </source>
        <translation>ODD VALUE (below zero expected): </translation>
    </message>
    <message>
        <source>СТРАННОЕ ЗНАЧЕНИЕ (слишком низкое): </source>
        <translation>ODD VALUE (too low): </translation>
    </message>
    <message>
        <source>В РАМКАХ ожидаемого </source>
        <translation>WITHIN the expected range </translation>
    </message>
    <message>
        <source>СТРАННОЕ ЗНАЧЕНИЕ (слишком высокое): </source>
        <translation>ODD VALUE (too high): </translation>
    </message>
    <message>
        <source>ЗАДАНА КРИВОЙ (*)</source>
        <translation>SET BY A CURVE (*)</translation>
    </message>
    <message>
        <source>ЗАДАНА КРИВОЙ (+)</source>
        <translation>SET BY A CURVE (+)</translation>
    </message>
    <message>
        <source>НЕИЗВЕСТНОГО ТИПА</source>
        <translation>OF UNKNOWN TYPE</translation>
    </message>
    <message>
        <source>Распределение светового потока</source>
        <translation>Luminous flux distribution</translation>
    </message>
    <message>
        <source>БОЛЬШОЙ</source>
        <translation>LARGE</translation>
    </message>
    <message>
        <source>АРГУМЕНТ мин.: </source>
        <translation>ARGUMENT min.: </translation>
    </message>
    <message>
        <source>НОЛЬ</source>
        <translation>ZERO</translation>
    </message>
    <message>
        <source>НЕ НОЛЬ</source>
        <translation>NOT ZERO</translation>
    </message>
    <message>
        <source>АРГУМЕНТ макс.: </source>
        <translation>ARGUMENT max.: </translation>
    </message>
    <message>
        <source>БОЛЕЕ 90</source>
        <translation>ABOVE 90</translation>
    </message>
    <message>
        <source>МЕНЕЕ 80</source>
        <translation>BELOW 80</translation>
    </message>
    <message>
        <source>Общее</source>
        <translation>General</translation>
    </message>
    <message>
        <source>НЕ ИНИЦИАЛИЗИРОВАН файл данных</source>
        <translation>data file NOT INITIALISED</translation>
    </message>
    <message>
        <source>ПОДКЛЮЧЕН файл данных</source>
        <translation>data file CONNECTED</translation>
    </message>
    <message>
        <source>НЕ НАЙДЕНЫ в библиотеке СИДы, названные в группах: %1</source>
        <translation>LEDs named in the groups NOT FOUND in the library: %1</translation>
    </message>
    <message>
        <source>СИД НЕ НАЙДЕН в библиотеке</source>
        <translation>LED NOT FOUND in the library</translation>
    </message>
    <message>
        <source>СИД НАЙДЕН в библиотеке</source>
        <translation>LED FOUND in the library</translation>
    </message>
    <message>
        <source>Тепловые данные</source>
        <translation>Thermal data</translation>
    </message>
    <message>
        <source>НЕВЕРНОЕ ЗНАЧЕНИЕ %1: &quot;%2&quot;</source>
        <translation>INVALID VALUE %1: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>ТЕПЛОВОЕ СОПРОТИВЛЕНИЕ переход - точка пайки - </source>
        <translation>THERMAL RESISTANCE junction - solder point - </translation>
    </message>
    <message>
        <source>НЕ ЗАДАНО</source>
        <translation>NOT SET</translation>
    </message>
    <message>
        <source>К/Вт</source>
        <translation>K/W</translation>
    </message>
    <message>
        <source>МАКСИМАЛЬНАЯ ТЕМПЕРАТУРА перехода - </source>
        <translation>MAXIMUM junction TEMPERATURE - </translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>КРИВЫЕ заданы при температуре перехода</source>
        <translation>CURVES given at the junction temperature</translation>
    </message>
    <message>
        <source>КРИВЫЕ заданы при температуре точки пайки</source>
        <translation>CURVES given at the solder point temperature</translation>
    </message>
    <message>
        <source>ЭФФЕКТИВНОСТЬ ИЗЛУЧЕНИЯ - </source>
        <translation>LUMINOUS EFFICACY OF RADIATION - </translation>
    </message>
    <message>
        <source>лм/Вт</source>
        <translation>lm/W</translation>
    </message>
    <message>
        <source> (по умолчанию)</source>
        <translation> (default)</translation>
    </message>
</context>
<context>
    <name>LedList</name>
    <message>
        <source>Сводная таблица параметров светодиодов</source>
        <translation>LED parameter table</translation>
    </message>
    <message>
        <source>* - указаны значения в базе данных программы; физический минимум равен нулю</source>
        <translation>* - the values in the program&apos;s database; the physical minimum is zero</translation>
    </message>
    <message>
        <source>Список</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>ЛКМ = выбор светодиода в основном окне</source>
        <translation>Left click = choose the LED in the main window</translation>
    </message>
    <message>
        <source>ЛКМ = переход по ссылке</source>
        <translation>Left click = open the link</translation>
    </message>
    <message>
        <source>Копировать таблицу</source>
        <translation>Copy table</translation>
    </message>
    <message>
        <source>Сохранить таблицу в CSV...</source>
        <translation>Save table as CSV...</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл %1: %2</source>
        <translation>Could not save the file %1: %2</translation>
    </message>
</context>
<context>
    <name>LedListModel</name>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Изображение</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>I ном., мА</source>
        <translation>I nom., mA</translation>
    </message>
    <message>
        <source>I min*, мА</source>
        <translation>I min*, mA</translation>
    </message>
    <message>
        <source>I max, мА</source>
        <translation>I max, mA</translation>
    </message>
    <message>
        <source>P min*, Вт</source>
        <translation>P min*, W</translation>
    </message>
    <message>
        <source>P max, Вт</source>
        <translation>P max, W</translation>
    </message>
    <message>
        <source>U min*, В</source>
        <translation>U min*, V</translation>
    </message>
    <message>
        <source>U max, В</source>
        <translation>U max, V</translation>
    </message>
    <message>
        <source>Световой поток, макс.</source>
        <translation>Luminous flux, max.</translation>
    </message>
    <message>
        <source>Светоотдача на номинале</source>
        <translation>Efficacy at nominal</translation>
    </message>
    <message>
        <source>Ссылка</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Тэги</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>/Вт</source>
        <translation>/W</translation>
    </message>
    <message>
        <source>Список [%1]</source>
        <translation>List [%1]</translation>
    </message>
    <message>
        <source>Фильтр(*)</source>
        <translation>Filter(*)</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
</context>
<context>
    <name>LedSelectFormV2</name>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Добавление выбранного в основном окне светодиода</source>
        <translation>Add the LED chosen in the main window</translation>
    </message>
    <message>
        <source>Переименовать</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Сохранение диода</source>
        <translation>Saving the LED</translation>
    </message>
    <message>
        <source>Укажите имя</source>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>Переименование</source>
        <translation>Renaming</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Действительно удалить </source>
        <translation>Really delete </translation>
    </message>
</context>
<context>
    <name>LedSelectorModel</name>
    <message>
        <source>Мой список</source>
        <translation>My list</translation>
    </message>
    <message>
        <source>
Номинальный ток: %1 mA</source>
        <translation>
Nominal current: %1 mA</translation>
    </message>
    <message>
        <source>
Поток (бин %1): %2 %3</source>
        <translation>
Flux (bin %1): %2 %3</translation>
    </message>
</context>
<context>
    <name>LuminaireModel</name>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>Температура воздуха</source>
        <translation>Ambient temperature</translation>
    </message>
    <message>
        <source>К/Вт</source>
        <translation>K/W</translation>
    </message>
    <message>
        <source>Радиатор - воздух</source>
        <translation>Heat sink - air</translation>
    </message>
    <message>
        <source>Плата и паста, на СИД</source>
        <translation>Board and paste, per LED</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>КПД драйвера</source>
        <translation>Driver efficiency</translation>
    </message>
    <message>
        <source>КПД оптики</source>
        <translation>Optical efficiency</translation>
    </message>
    <message>
        <source>лм</source>
        <translation>lm</translation>
    </message>
    <message>
        <source>Нужный поток (0 - не считать)</source>
        <translation>Target flux (0 - skip)</translation>
    </message>
    <message>
        <source>В</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Драйвер: напряжение от</source>
        <translation>Driver: voltage from</translation>
    </message>
    <message>
        <source>до (0 - не считать)</source>
        <translation>to (0 - skip)</translation>
    </message>
    <message>
        <source>мА</source>
        <translation>mA</translation>
    </message>
    <message>
        <source>ток (0 - по СИД)</source>
        <translation>current (0 - per LED)</translation>
    </message>
    <message>
        <source>Исходные данные вне допустимых пределов</source>
        <translation>Inputs out of their allowed ranges</translation>
    </message>
    <message>
        <source>У СИД нет бина или кривой зависимости потока от тока</source>
        <translation>The LED has no bin or no flux-versus-current curve</translation>
    </message>
    <message>
        <source>Ток вне диапазона кривой потока СИД</source>
        <translation>The current is outside the LED&apos;s flux curve</translation>
    </message>
    <message>
        <source>Нет напряжения СИД при этом токе: мощность неизвестна</source>
        <translation>No LED voltage at this current: the power is unknown</translation>
    </message>
    <message>
        <source>Температура ниже диапазона кривой потока от температуры (%1 °C)</source>
        <translation>Temperature below the range of the flux-versus-temperature curve (%1 °C)</translation>
    </message>
    <message>
        <source>Перегрев: температура выше диапазона кривой потока от температуры (%1 °C)</source>
        <translation>Overheating: temperature above the range of the flux-versus-temperature curve (%1 °C)</translation>
    </message>
    <message>
        <source>Тепловой разгон: нагрев растёт быстрее, чем радиатор отводит тепло (выше %1 °C)</source>
        <translation>Thermal runaway: heating grows faster than the heat sink removes heat (above %1 °C)</translation>
    </message>
    <message>
        <source>Температура перехода не установилась за %1 шагов</source>
        <translation>The junction temperature did not settle in %1 steps</translation>
    </message>
    <message>
        <source>Понадобится больше %1 СИД</source>
        <translation>More than %1 LEDs would be needed</translation>
    </message>
    <message>
        <source>Выберите СИД с бином и кривой потока</source>
        <translation>Choose an LED with a bin and a flux curve</translation>
    </message>
    <message>
        <source>%1, бин %2: %3 шт. по %4 мА</source>
        <translation>%1, bin %2: %3 pcs at %4 mA</translation>
    </message>
    <message>
        <source>%1, бин %2</source>
        <translation>%1, bin %2</translation>
    </message>
    <message>
        <source>Задайте ток в главном окне</source>
        <translation>Set the current in the main window</translation>
    </message>
    <message>
        <source>Температура перехода: </source>
        <translation>Junction temperature: </translation>
    </message>
    <message>
        <source>Температура точки пайки: </source>
        <translation>Solder point temperature: </translation>
    </message>
    <message>
        <source>Температура радиатора: </source>
        <translation>Heat sink temperature: </translation>
    </message>
    <message>
        <source>Запас до предельной температуры: </source>
        <translation>Margin to the maximum temperature: </translation>
    </message>
    <message>
        <source>Поток одного СИД: </source>
        <translation>Flux per LED: </translation>
    </message>
    <message>
        <source>Поток всех СИД: </source>
        <translation>Flux of all LEDs: </translation>
    </message>
    <message>
        <source>Прямое напряжение: </source>
        <translation>Forward voltage: </translation>
    </message>
    <message>
        <source> В</source>
        <translation> V</translation>
    </message>
    <message>
        <source>Электрическая мощность: </source>
        <translation>Electrical power: </translation>
    </message>
    <message>
        <source> Вт</source>
        <translation> W</translation>
    </message>
    <message>
        <source>Излучение: </source>
        <translation>Radiant power: </translation>
    </message>
    <message>
        <source>неизвестно, вся мощность считается теплом</source>
        <translation>unknown, all power is taken as heat</translation>
    </message>
    <message>
        <source>Мощность от сети: </source>
        <translation>Power from the mains: </translation>
    </message>
    <message>
        <source>Поток светильника: </source>
        <translation>Luminaire flux: </translation>
    </message>
    <message>
        <source>Эффективность светильника: </source>
        <translation>Luminaire efficacy: </translation>
    </message>
    <message>
        <source>/Вт</source>
        <translation>/W</translation>
    </message>
    <message>
        <source>Температура перехода выше предельной (%1) на %2</source>
        <translation>Junction temperature above its limit (%1) by %2</translation>
    </message>
    <message>
        <source>Для %1 нужно %2 СИД (%3, переход %4)</source>
        <translation>%1 needs %2 LEDs (%3, junction %4)</translation>
    </message>
    <message>
        <source>%1 не достичь: %2</source>
        <translation>%1 cannot be reached: %2</translation>
    </message>
    <message>
        <source>Диапазон напряжений драйвера задан неверно</source>
        <translation>The driver&apos;s voltage range is invalid</translation>
    </message>
    <message>
        <source>Ни одна схема включения не укладывается в %1..%2 В</source>
        <translation>No arrangement fits in %1..%2 V</translation>
    </message>
    <message>
        <source>%1 посл. × %2 пар. (%3 СИД): %4 В, %5 мА на СИД, переход %6</source>
        <translation>%1 series × %2 parallel (%3 LEDs): %4 V, %5 mA per LED, junction %6</translation>
    </message>
    <message>
        <source>Ток СИД, мА</source>
        <translation>LED current, mA</translation>
    </message>
    <message>
        <source>Температура перехода, °C</source>
        <translation>Junction temperature, °C</translation>
    </message>
    <message>
        <source>Температура точки пайки, °C</source>
        <translation>Solder point temperature, °C</translation>
    </message>
    <message>
        <source>Поток светильника, %1</source>
        <translation>Luminaire flux, %1</translation>
    </message>
    <message>
        <source>Мощность от сети, Вт</source>
        <translation>Power from the mains, W</translation>
    </message>
    <message>
        <source>Эффективность, %1/Вт</source>
        <translation>Efficacy, %1/W</translation>
    </message>
    <message>
        <source>Замечание</source>
        <translation>Remark</translation>
    </message>
</context>
<context>
    <name>MyLedsContainer</name>
    <message>
        <source>&quot; содержит знаки, которые нельзя сохранить в списке.</source>
        <translation>&quot; contains characters that cannot be stored in the list.</translation>
    </message>
    <message>
        <source>Укажите имя элемента.</source>
        <translation>Enter the item&apos;s name.</translation>
    </message>
    <message>
        <source>Подпись</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>Элемент с такой подписью уже существует!</source>
        <translation>An item with this caption already exists!</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Бин</source>
        <translation>Bin</translation>
    </message>
    <message>
        <source>Из файла %1 не перенесены элементы с повторяющимися или пустыми подписями: %2</source>
        <translation>Items with repeated or empty captions were not carried over from the file %1: %2</translation>
    </message>
    <message>
        <source>В файле %1 пропущены записи с неверными номерами: %2</source>
        <translation>Entries with invalid numbers were skipped in the file %1: %2</translation>
    </message>
    <message>
        <source>Личный список светодиодов не открыт: </source>
        <translation>The personal LED list is not open: </translation>
    </message>
</context>
<context>
    <name>QVConditions</name>
    <message>
        <source>Условия вложены слишком глубоко (более %1 уровней)</source>
        <translation>The conditions are nested too deep (more than %1 levels)</translation>
    </message>
    <message>
        <source>Группа условий</source>
        <translation>Condition group</translation>
    </message>
    <message>
        <source>Условия</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>OR: хотя бы одно условие</source>
        <translation>OR: at least one condition</translation>
    </message>
    <message>
        <source>XOR: единственное условие</source>
        <translation>XOR: exactly one condition</translation>
    </message>
    <message>
        <source>AND: все условия</source>
        <translation>AND: all conditions</translation>
    </message>
    <message>
        <source>Константа True</source>
        <translation>Constant True</translation>
    </message>
    <message>
        <source>Константа False</source>
        <translation>Constant False</translation>
    </message>
    <message>
        <source>Отрицание</source>
        <translation>Negation</translation>
    </message>
    <message>
        <source>Константы</source>
        <translation>Constants</translation>
    </message>
    <message>
        <source>НЕ (</source>
        <translation>NOT (</translation>
    </message>
    <message>
        <source>NOT OR: Не выполняется ни одно условие</source>
        <translation>NOT OR: No condition holds</translation>
    </message>
    <message>
        <source>OR: Выполняется хотя бы одно условие</source>
        <translation>OR: At least one condition holds</translation>
    </message>
    <message>
        <source>NOT XOR: Выполняется несколько условий или ни одного</source>
        <translation>NOT XOR: Several conditions hold, or none</translation>
    </message>
    <message>
        <source>XOR: Выполняется только одно условие</source>
        <translation>XOR: Exactly one condition holds</translation>
    </message>
    <message>
        <source>NOT AND: Не выполняется хотя бы одно условие</source>
        <translation>NOT AND: At least one condition fails</translation>
    </message>
    <message>
        <source>AND: Выполняются все условия</source>
        <translation>AND: All conditions hold</translation>
    </message>
    <message>
        <source> содержит несколько нод</source>
        <translation> contains several nodes</translation>
    </message>
    <message>
        <source>Условие корневого элемента не может быть инвертировано (reversed). Используйте вложенный контейнер.</source>
        <translation>The root condition cannot be inverted (reversed). Use a nested container.</translation>
    </message>
    <message>
        <source>Не найден класс для </source>
        <translation>No class found for </translation>
    </message>
    <message>
        <source>НЕ (Инверсия)</source>
        <translation>NOT (Inversion)</translation>
    </message>
</context>
<context>
    <name>QVContainer</name>
    <message>
        <source>Файл данных &quot;%1&quot; - папка, а не файл</source>
        <translation>The data file &quot;%1&quot; is a folder, not a file</translation>
    </message>
    <message>
        <source>Файл данных &quot;%1&quot; пуст</source>
        <translation>The data file &quot;%1&quot; is empty</translation>
    </message>
    <message>
        <source>В файле данных &quot;%1&quot; нет библиотеки СИД (bins.xml)</source>
        <translation>The data file &quot;%1&quot; has no LED library (bins.xml)</translation>
    </message>
    <message>
        <source>Библиотека СИД в файле данных &quot;%1&quot; повреждена: в ней нет ни одного СИД</source>
        <translation>The LED library in the data file &quot;%1&quot; is damaged: it has no LED</translation>
    </message>
</context>
<context>
    <name>QVMainFormV2</name>
    <message>
        <source>Файл данных повреждён.</source>
        <translation>The data file is damaged.</translation>
    </message>
    <message>
        <source>Файл данных не обнаружен.</source>
        <translation>The data file was not found.</translation>
    </message>
    <message>
        <source> Рекомендуется выполнить обновление или переустановить программу.
Большинство функций программы при отсутствии файла данных будет заблокировано.</source>
        <translation> An update or a reinstallation of the program is recommended.
Without the data file most of the program&apos;s functions are blocked.</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Световой поток</source>
        <translation>Luminous flux</translation>
    </message>
    <message>
        <source>Потребляемая мощность и эффективность (если применимо)</source>
        <translation>Power consumed and efficacy (where applicable)</translation>
    </message>
    <message>
        <source>Обновить...</source>
        <translation>Update...</translation>
    </message>
    <message>
        <source>Выбор светодиода</source>
        <translation>Choose LED</translation>
    </message>
    <message>
        <source>Выбрать тип светодиода</source>
        <translation>Choose the LED type</translation>
    </message>
    <message>
        <source>Выбор яркостного бина</source>
        <translation>Choose brightness bin</translation>
    </message>
    <message>
        <source>Выбрать яркостный бин</source>
        <translation>Choose the brightness bin</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Задать ток как функцию от падения напряжения</source>
        <translation>Set the current as a function of the voltage drop</translation>
    </message>
    <message>
        <source>Использовать температурные поправки при расчете</source>
        <translation>Use temperature corrections in the calculation</translation>
    </message>
    <message>
        <source>Температура</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Показать быстрый поиск</source>
        <translation>Show the quick search</translation>
    </message>
    <message>
        <source>Быстрый поиск</source>
        <translation>Quick search</translation>
    </message>
    <message>
        <source>Графики</source>
        <translation>Charts</translation>
    </message>
    <message>
        <source>Для выбранного диода</source>
        <translation>For the selected LED</translation>
    </message>
    <message>
        <source>Сравнительный</source>
        <translation>Comparison</translation>
    </message>
    <message>
        <source>Рейтинги</source>
        <translation>Ratings</translation>
    </message>
    <message>
        <source>Рейтинг по световому потоку</source>
        <translation>Rating by luminous flux</translation>
    </message>
    <message>
        <source>Световой поток и мощность</source>
        <translation>Luminous flux and power</translation>
    </message>
    <message>
        <source>Эффективность на максимуме</source>
        <translation>Efficacy at maximum</translation>
    </message>
    <message>
        <source>Функции</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>Сумматор</source>
        <translation>Summator</translation>
    </message>
    <message>
        <source>Сводка по диоду</source>
        <translation>LED summary</translation>
    </message>
    <message>
        <source>Контроль характеристик СИД</source>
        <translation>LED data check</translation>
    </message>
    <message>
        <source>Список светодиодов</source>
        <translation>LED list</translation>
    </message>
    <message>
        <source>&quot;Сам себе даташит&quot;</source>
        <translation>&quot;My own datasheet&quot;</translation>
    </message>
    <message>
        <source>Редактор кривых</source>
        <translation>Curve editor</translation>
    </message>
    <message>
        <source>Программа</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Ошибка чтения файла данных: </source>
        <translation>Error reading the data file: </translation>
    </message>
    <message>
        <source>
Выбрать тип светодиода</source>
        <translation>
Choose the LED type</translation>
    </message>
    <message>
        <source>Проверка обновлений</source>
        <translation>Update check</translation>
    </message>
    <message>
        <source>Проверять обновления автоматически?</source>
        <translation>Check for updates automatically?</translation>
    </message>
    <message>
        <source>Запрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Расчёт светильника</source>
        <translation>Luminaire design</translation>
    </message>
</context>
<context>
    <name>RatingValues</name>
    <message>
        <source>Светодиод</source>
        <translation>LED</translation>
    </message>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Мощность, Вт</source>
        <translation>Power, W</translation>
    </message>
</context>
<context>
    <name>ResMgrMainForm</name>
    <message>
        <source> (завершение работы программы)</source>
        <translation> (shutting down)</translation>
    </message>
</context>
<context>
    <name>ResumeForm</name>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Сводная информация</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Формат файла &quot;%1&quot; не поддерживается: сохраните в PNG, JPEG или BMP.</source>
        <translation>The file format of &quot;%1&quot; is not supported: save as PNG, JPEG or BMP.</translation>
    </message>
    <message>
        <source>Сводка не сохранена.
</source>
        <translation>The summary was not saved.
</translation>
    </message>
</context>
<context>
    <name>SeriesPropForm</name>
    <message>
        <source>Чёрный</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Бордовый</source>
        <translation>Maroon</translation>
    </message>
    <message>
        <source>Зелёный</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Оливковый</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Тёмно-синий</source>
        <translation>Navy</translation>
    </message>
    <message>
        <source>Фиолетовый</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Сине-зелёный</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>Серый</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>Серебристый</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>Красный</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Салатовый</source>
        <translation>Lime</translation>
    </message>
    <message>
        <source>Жёлтый</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Синий</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Пурпурный</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Голубой</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Белый</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Редактор серий</source>
        <translation>Series editor</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Название:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Цвет:</source>
        <translation>Colour:</translation>
    </message>
    <message>
        <source>Вы уверены?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>Удалить эту серию?</source>
        <translation>Delete this series?</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>При открытии </source>
        <translation>While opening </translation>
    </message>
    <message>
        <source> произошла ошибка 
</source>
        <translation> an error occurred 
</translation>
    </message>
    <message>
        <source>При записи в ini-файл произошла ошибка 
</source>
        <translation>An error occurred while writing the ini file 
</translation>
    </message>
</context>
<context>
    <name>SettingsForm</name>
    <message>
        <source>Проверка обновлений вручную пока недоступна</source>
        <translation>Checking for updates by hand is not available yet</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Внешний вид</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Показывать линии от параметров к светодиоду</source>
        <translation>Show lines from the parameters to the LED</translation>
    </message>
    <message>
        <source>Показывать значения параметров рядом со светодиодом</source>
        <translation>Show the parameter values next to the LED</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Проверять обновления при запуске</source>
        <translation>Check for updates at start</translation>
    </message>
    <message>
        <source>Проверить сейчас</source>
        <translation>Check now</translation>
    </message>
    <message>
        <source>Прочее</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Восстанавливать позиции окон после перезапуска</source>
        <translation>Restore window positions after a restart</translation>
    </message>
    <message>
        <source>Язык интерфейса</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Применяется при следующем запуске программы</source>
        <translation>Applies at the next start of the program</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SplineBinary</name>
    <message>
        <source>Сплайн повреждён: </source>
        <translation>The curve is damaged: </translation>
    </message>
    <message>
        <source>данные кончаются раньше, чем объявлено в заголовке</source>
        <translation>the data end before the header says</translation>
    </message>
    <message>
        <source>Не удалось записать сплайн: </source>
        <translation>Could not write the curve: </translation>
    </message>
    <message>
        <source>Неизвестный формат сплайна!</source>
        <translation>Unknown curve format!</translation>
    </message>
    <message>
        <source>недопустимое значение epsilon (%1)</source>
        <translation>invalid epsilon value (%1)</translation>
    </message>
    <message>
        <source>недопустимое число точек (%1)</source>
        <translation>invalid number of points (%1)</translation>
    </message>
    <message>
        <source>недопустимая координата точки %1 (%2; %3)</source>
        <translation>invalid coordinate of point %1 (%2; %3)</translation>
    </message>
</context>
<context>
    <name>SplineFab</name>
    <message>
        <source>: не удалось подобрать класс для </source>
        <translation>: no class could load </translation>
    </message>
    <message>
        <source> из </source>
        <translation> among </translation>
    </message>
    <message>
        <source>: не удалось подобрать класс для загрузки из потока среди </source>
        <translation>: no class could load from the stream among </translation>
    </message>
</context>
<context>
    <name>SplineFormats</name>
    <message>
        <source>Сплайн нельзя записать: недопустимое значение epsilon (%1)!</source>
        <translation>The curve cannot be written: invalid epsilon value (%1)!</translation>
    </message>
    <message>
        <source>Сплайн нельзя записать: недопустимая координата точки %1 (%2; %3)!</source>
        <translation>The curve cannot be written: invalid coordinate of point %1 (%2; %3)!</translation>
    </message>
</context>
<context>
    <name>SplineXML</name>
    <message>
        <source>Сплайн нельзя записать в XML: число %1 вне допустимого диапазона!</source>
        <translation>The curve cannot be written as XML: the number %1 is out of range!</translation>
    </message>
    <message>
        <source>Неверный формат!</source>
        <translation>Invalid format!</translation>
    </message>
    <message>
        <source>Неверный формат XML!</source>
        <translation>Invalid XML format!</translation>
    </message>
</context>
<context>
    <name>SummaryCard</name>
    <message>
        <source>коэффициент</source>
        <translation>factor</translation>
    </message>
    <message>
        <source>Световой поток</source>
        <translation>Luminous flux</translation>
    </message>
    <message>
        <source>биновка</source>
        <translation>binning</translation>
    </message>
    <message>
        <source>отсутствует</source>
        <translation>none</translation>
    </message>
    <message>
        <source>номинал, мА</source>
        <translation>nominal, mA</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>минимум, А</source>
        <translation>minimum, A</translation>
    </message>
    <message>
        <source>номинал, А</source>
        <translation>nominal, A</translation>
    </message>
    <message>
        <source>номинал</source>
        <translation>nominal</translation>
    </message>
    <message>
        <source>максимум, А</source>
        <translation>maximum, A</translation>
    </message>
    <message>
        <source>максимум</source>
        <translation>maximum</translation>
    </message>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>минимум, В</source>
        <translation>minimum, V</translation>
    </message>
    <message>
        <source>минимум</source>
        <translation>minimum</translation>
    </message>
    <message>
        <source>номинал, В</source>
        <translation>nominal, V</translation>
    </message>
    <message>
        <source>максимум, В</source>
        <translation>maximum, V</translation>
    </message>
    <message>
        <source>Температурная зависимость потока</source>
        <translation>Flux vs temperature</translation>
    </message>
    <message>
        <source>Номинал</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>определена от, C</source>
        <translation>defined from, C</translation>
    </message>
    <message>
        <source>определена до, C</source>
        <translation>defined up to, C</translation>
    </message>
    <message>
        <source>определена до</source>
        <translation>defined up to</translation>
    </message>
    <message>
        <source>Температурная зависимость ВАХ</source>
        <translation>I-V curve vs temperature</translation>
    </message>
    <message>
        <source>Номинал, C</source>
        <translation>Nominal, C</translation>
    </message>
    <message>
        <source>Распределение света</source>
        <translation>Light distribution</translation>
    </message>
    <message>
        <source>опционально</source>
        <translation>optional</translation>
    </message>
    <message>
        <source>известно</source>
        <translation>known</translation>
    </message>
    <message>
        <source>неизвестно</source>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>SummatorForm</name>
    <message>
        <source>Сумматор</source>
        <translation>Summator</translation>
    </message>
    <message>
        <source>Цель:</source>
        <translation>Target:</translation>
    </message>
    <message>
        <source>Световой поток, которого нужно достичь</source>
        <translation>The luminous flux to reach</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Добавить к общей сумме выбранный светодиод с выбранными параметрами</source>
        <translation>Add the selected LED with the chosen parameters to the total</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Скопировать список и сумму в буфер обмена</source>
        <translation>Copy the list and the total to the clipboard</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Сбросить сумму и начать с нуля</source>
        <translation>Reset the total and start from zero</translation>
    </message>
</context>
<context>
    <name>SummatorModel</name>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>: достигнуто</source>
        <translation>: reached</translation>
    </message>
    <message>
        <source>: недостижимо текущим светодиодом</source>
        <translation>: out of reach with the current LED</translation>
    </message>
    <message>
        <source>: ещё </source>
        <translation>: </translation>
    </message>
    <message>
        <source> шт. текущего</source>
        <translation> more of the current LED</translation>
    </message>
</context>
<context>
    <name>TDownloadList</name>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Получено</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>Статус</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>%1 %: %2 из %3</source>
        <translation>%1 %: %2 of %3</translation>
    </message>
</context>
<context>
    <name>TLuminaireForm</name>
    <message>
        <source>Расчёт светильника</source>
        <translation>Luminaire design</translation>
    </message>
    <message>
        <source>СИД, бин, число СИД и ток каждого берутся из главного окна</source>
        <translation>The LED, bin, LED count and current per LED come from the main window</translation>
    </message>
    <message>
        <source>Поток светильника</source>
        <translation>Luminaire flux</translation>
    </message>
    <message>
        <source>Температура перехода</source>
        <translation>Junction temperature</translation>
    </message>
    <message>
        <source>Рабочая точка</source>
        <translation>Working point</translation>
    </message>
    <message>
        <source>Ток одного СИД, мА</source>
        <translation>Current per LED, mA</translation>
    </message>
    <message>
        <source>Температура перехода, °C</source>
        <translation>Junction temperature, °C</translation>
    </message>
    <message>
        <source>Светильник</source>
        <translation>Luminaire</translation>
    </message>
    <message>
        <source>Правая кнопка мыши: данные в буфер обмена или в CSV</source>
        <translation>Right mouse button: data to the clipboard or to CSV</translation>
    </message>
    <message>
        <source>Проверьте исходные данные: %1</source>
        <translation>Check the inputs: %1</translation>
    </message>
    <message>
        <source>Поток светильника, %1</source>
        <translation>Luminaire flux, %1</translation>
    </message>
</context>
<context>
    <name>TScaledImagePointPositionSelector</name>
    <message>
        <source>Позиция точки</source>
        <translation>Point position</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>восст.</source>
        <translation>restore</translation>
    </message>
    <message>
        <source>округл.</source>
        <translation>round</translation>
    </message>
</context>
<context>
    <name>TSplineEditorForm</name>
    <message>
        <source>Чёрный</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Тёмно-красный</source>
        <translation>Maroon</translation>
    </message>
    <message>
        <source>Зелёный</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Оливковый</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Тёмно-синий</source>
        <translation>Navy</translation>
    </message>
    <message>
        <source>Фиолетовый</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Сине-зелёный</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>Серый</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Серебристый</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>Красный</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Салатовый</source>
        <translation>Lime</translation>
    </message>
    <message>
        <source>Жёлтый</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Синий</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Фуксия</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Голубой</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Белый</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Мятный</source>
        <translation>Money green</translation>
    </message>
    <message>
        <source>Небесный</source>
        <translation>Sky blue</translation>
    </message>
    <message>
        <source>Кремовый</source>
        <translation>Cream</translation>
    </message>
    <message>
        <source>Средне-серый</source>
        <translation>Medium gray</translation>
    </message>
    <message>
        <source>Редактор кривых (сплайнов)</source>
        <translation>Curve (spline) editor</translation>
    </message>
    <message>
        <source>Сплайн</source>
        <translation>Spline</translation>
    </message>
    <message>
        <source>Загрузить</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Изображение</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Вставить из буфера обмена</source>
        <translation>Paste from the clipboard</translation>
    </message>
    <message>
        <source>Лупа</source>
        <translation>Magnifier</translation>
    </message>
    <message>
        <source>Сплайны (*.spl);;Все файлы (*)</source>
        <translation>Splines (*.spl);;All files (*)</translation>
    </message>
    <message>
        <source>Изображения (*.jpg *.jpeg *.bmp *.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;PNG (*.png)</source>
        <translation>Pictures (*.jpg *.jpeg *.bmp *.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;PNG (*.png)</translation>
    </message>
    <message>
        <source>Кликом мыши</source>
        <translation>Mouse click</translation>
    </message>
    <message>
        <source>Задать позицию 1</source>
        <translation>Set position 1</translation>
    </message>
    <message>
        <source>Задать позицию 2</source>
        <translation>Set position 2</translation>
    </message>
    <message>
        <source>Редактировать узлы</source>
        <translation>Edit nodes</translation>
    </message>
    <message>
        <source>Значение функции для позиций</source>
        <translation>Function values at the positions</translation>
    </message>
    <message>
        <source>значения - степени 10</source>
        <translation>values are powers of 10</translation>
    </message>
    <message>
        <source>Значения аргумента для позиций</source>
        <translation>Argument values at the positions</translation>
    </message>
    <message>
        <source>Цвет кривой</source>
        <translation>Curve colour</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл &quot;%1&quot;: %2</source>
        <translation>Could not save the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>В буфере обмена нет изображения.</source>
        <translation>The clipboard holds no picture.</translation>
    </message>
</context>
<context>
    <name>TTableInputForm</name>
    <message>
        <source>Таблица</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Строка %1, столбец %2: &quot;%3&quot; - не число.</source>
        <translation>Row %1, column %2: &quot;%3&quot; is not a number.</translation>
    </message>
</context>
<context>
    <name>TUpdateInstaller</name>
    <message>
        <source>Не удалось сохранить файл %1: %2</source>
        <translation>Could not save the file %1: %2</translation>
    </message>
    <message>
        <source>Выполняется замена исполняемого файла...</source>
        <translation>Replacing the program file...</translation>
    </message>
    <message>
        <source>Выполняется сохранение остальных файлов...</source>
        <translation>Saving the other files...</translation>
    </message>
    <message>
        <source>Сохранение %1 ...</source>
        <translation>Saving %1 ...</translation>
    </message>
    <message>
        <source>Не удалось удалить резервную копию исполняемого файла</source>
        <translation>Could not delete the backup copy of the program file</translation>
    </message>
    <message>
        <source>Не удалось переименовать старый исполняемый файл</source>
        <translation>Could not rename the old program file</translation>
    </message>
</context>
<context>
    <name>TUpdateProcedure</name>
    <message>
        <source>нет диспетчера задач</source>
        <translation>no task manager</translation>
    </message>
    <message>
        <source>При скачивании конфигурационного файла произошла ошибка </source>
        <translation>An error occurred while downloading the configuration file </translation>
    </message>
    <message>
        <source>Обнаружено изменение файла &quot;%1&quot; (%2)</source>
        <translation>The file &quot;%1&quot; has changed (%2)</translation>
    </message>
    <message>
        <source>Изменений не обнаружено. В обновлении нет необходимости.</source>
        <translation>No changes found. No update is needed.</translation>
    </message>
    <message>
        <source>размер %1 байт вместо %2</source>
        <translation>size %1 bytes instead of %2</translation>
    </message>
    <message>
        <source>контрольная сумма %1 вместо %2</source>
        <translation>checksum %1 instead of %2</translation>
    </message>
    <message>
        <source>Загружен файл</source>
        <translation>Downloaded the file</translation>
    </message>
    <message>
        <source>При скачивании файла %1  произошла ошибка %2</source>
        <translation>An error occurred while downloading the file %1: %2</translation>
    </message>
    <message>
        <source>Выполняется сохранение файлов...</source>
        <translation>Saving the files...</translation>
    </message>
    <message>
        <source>Обновление завершено</source>
        <translation>Update finished</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Для завершения обновления следует перезапустить программу. Сделать это сейчас?</source>
        <translation>The program must be restarted to finish the update. Restart it now?</translation>
    </message>
</context>
<context>
    <name>TUpdaterForm</name>
    <message>
        <source>ожидание</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>соединение</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>соединено</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>приём</source>
        <translation>receiving</translation>
    </message>
    <message>
        <source>отключение</source>
        <translation>disconnecting</translation>
    </message>
    <message>
        <source>отключено</source>
        <translation>disconnected</translation>
    </message>
    <message>
        <source>тайм-аут</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>готово</source>
        <translation>done</translation>
    </message>
    <message>
        <source>ошибка</source>
        <translation>error</translation>
    </message>
    <message>
        <source>перенаправлено</source>
        <translation>redirected</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Обновить файл данных</source>
        <translation>Update the data file</translation>
    </message>
    <message>
        <source>Обновить все измененные файлы</source>
        <translation>Update all changed files</translation>
    </message>
    <message>
        <source>Скачать установщик и выполнить обновление вручную</source>
        <translation>Download the installer and update by hand</translation>
    </message>
    <message>
        <source>Ничего не делать. Просто закрыть окно.</source>
        <translation>Do nothing. Just close the window.</translation>
    </message>
    <message>
        <source>Выполнить</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Перенаправление: %1</source>
        <translation>Redirect: %1</translation>
    </message>
</context>
<context>
    <name>UniChart</name>
    <message>
        <source>Показать выбранный</source>
        <translation>Show selected</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>UpdateConfig</name>
    <message>
        <source>запись %1: размер &quot;%2&quot; не является целым неотрицательным числом</source>
        <translation>entry %1: the size &quot;%2&quot; is not a non-negative whole number</translation>
    </message>
    <message>
        <source>запись %1: контрольная сумма &quot;%2&quot; не из 8 шестнадцатеричных цифр</source>
        <translation>entry %1: the checksum &quot;%2&quot; is not 8 hexadecimal digits</translation>
    </message>
    <message>
        <source>Файл &quot;%1&quot; не будет обновлён: путь &quot;%2&quot; ведёт за пределы папок программы, данных и документов</source>
        <translation>The file &quot;%1&quot; will not be updated: the path &quot;%2&quot; leads outside the program, data and documents folders</translation>
    </message>
    <message>
        <source>запись %1: адрес файла &quot;%2&quot; не начинается с &quot;/&quot;</source>
        <translation>entry %1: the file address &quot;%2&quot; does not start with &quot;/&quot;</translation>
    </message>
    <message>
        <source>в конфигурации нет ни одной записи &quot;File&quot;</source>
        <translation>the configuration has no &quot;File&quot; entry</translation>
    </message>
</context>
<context>
    <name>ValueFrame</name>
    <message>
        <source>Изменить способ ввода</source>
        <translation>Change the input mode</translation>
    </message>
    <message>
        <source>Диапазон возможных значений</source>
        <translation>Range of possible values</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является вещественным числом</source>
        <translation>&apos;%1&apos; is not a real number</translation>
    </message>
</context>
<context>
    <name>VoltToCurr</name>
    <message>
        <source>Получить ток по напряжению</source>
        <translation>Current from voltage</translation>
    </message>
    <message>
        <source>Напряжение </source>
        <translation>Voltage </translation>
    </message>
    <message>
        <source>На диоде</source>
        <translation>Across the LED</translation>
    </message>
    <message>
        <source>Источника питания при сопротивлении цепи, Ом:</source>
        <translation>Of the supply, with a circuit resistance, Ohm:</translation>
    </message>
    <message>
        <source>Нет данных для этого напряжения - показано ближайшее известное значение тока</source>
        <translation>No data for this voltage - the nearest known current is shown</translation>
    </message>
    <message>
        <source>Сопротивление, через которое источник даёт ток главного окна, и мощность на нём</source>
        <translation>The resistance through which the supply gives the main window&apos;s current, and the power it dissipates</translation>
    </message>
    <message>
        <source>Принять</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>VoltToCurrModel</name>
    <message>
        <source>Для тока </source>
        <translation>For a current of </translation>
    </message>
    <message>
        <source>: нет данных о напряжении</source>
        <translation>: no voltage data</translation>
    </message>
    <message>
        <source> напряжения источника мало</source>
        <translation> the supply voltage is too low</translation>
    </message>
    <message>
        <source> нужно R = </source>
        <translation>: R = </translation>
    </message>
    <message>
        <source> Ом, P = </source>
        <translation> Ohm, P = </translation>
    </message>
</context>
<context>
    <name>XMLSimpleParse</name>
    <message>
        <source>%1: значение ключа %2 (%3) не является %4!</source>
        <translation>%1: the value of the key %2 (%3) is not %4!</translation>
    </message>
    <message>
        <source>вещественным числом</source>
        <translation>a real number</translation>
    </message>
    <message>
        <source>целым числом</source>
        <translation>an integer</translation>
    </message>
</context>
</TS>
